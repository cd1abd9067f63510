// One picture through the character-row finder for plate-localize: find, write what was asked
// for.
#pragma once

#include "cli/image_job.h"
#include "cli/image_report.h"
#include "cli/options.h"
#include "finder/finder_picture.h"
#include "picture/rgb_image.h"

namespace plate::cli {

// The job's picture, already decoded. Never throws: whatever goes wrong ends up in the report.
// The engine's fields (best, second, windows) stay null; "plates" holds the finder's boxes. The
// result image, when asked for, is the picture fitted to the frame with the plates framed in red,
// the best one twice as thick.
ImageReport ProcessWithFinder(const ImageJob& job, const Options& options,
                              const picture::DecodedImage& decoded);
// The same for a picture read for the finder alone (gray, reduced), when no result image is
// asked for.
ImageReport ProcessWithFinder(const ImageJob& job, const Options& options,
                              const finder::FinderPicture& picture);

}  // namespace plate::cli
