// One picture through the character-row finder for plate-localize: find, write what was asked
// for.
#pragma once

#include "cli/localize/image_job.h"
#include "cli/common/image_report.h"
#include "cli/common/options.h"
#include "picture/rgb_image.h"

namespace plate::cli {

// The job's picture, already decoded. Never throws: whatever goes wrong ends up in the report.
// The engine's fields (best, second, windows) stay null; "plates" holds the finder's boxes. The
// result image, when asked for, is the picture fitted to the frame with the plates framed in red,
// the best one twice as thick.
ImageReport ProcessWithFinder(const ImageJob& job, const Options& options,
                              const picture::DecodedImage& decoded);

}  // namespace plate::cli
