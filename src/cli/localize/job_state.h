// What one job (one batch thread) keeps from picture to picture: the picture loader with its
// file and row buffers, the frame it fills, and the localizer with its engine or gray buffer.
// Nothing in it is shared between threads.
#pragma once

#include <memory>

#include "cli/common/options.h"
#include "finder/finder_picture.h"
#include "finder/gray_picture.h"
#include "localize/localizer.h"
#include "picture/frame_loader.h"
#include "plate/frame.h"
#include "video/full_frame.h"

namespace plate::cli {

struct JobState {
    picture::FrameLoader loader;
    ColorFrame frame = ColorFrame(PlaneSize);
    localize::FrameParameters parameters;
    localize::Localization found;
    // A picture read gray, straight from the decoder, for the finder and the reader.
    finder::FinderPicture forFinder;
    // A video frame at its own size, and its gray levels.
    video::FullFrame full;
    finder::GrayPicture fullGray;

    // The options' localizer, reading as they say, made on first use and kept for the job's
    // life (with its reader: one model per thread). Throws when the model or the region cannot
    // be loaded, which the command checks once before any job starts.
    localize::Localizer& localizer(const Options& options) {
        if (!localizer_)
            localizer_ =
                localize::MakeLocalizer(options.localizer, options.plates, options.reading);
        return *localizer_;
    }

  private:
    std::unique_ptr<localize::Localizer> localizer_;
};

}  // namespace plate::cli
