// What one job (one batch thread) keeps from picture to picture: the picture loader with its
// file and row buffers, the frame it fills, and the localizer with its engine or gray buffer.
// Nothing in it is shared between threads.
#pragma once

#include <memory>

#include "cli/common/options.h"
#include "localize/localizer.h"
#include "picture/frame_loader.h"
#include "plate/frame.h"

namespace plate::cli {

struct JobState {
    picture::FrameLoader loader;
    ColorFrame frame = ColorFrame(PlaneSize);
    localize::FrameParameters parameters;
    localize::Localization found;

    // The options' localizer, made on first use and kept for the job's life.
    localize::Localizer& localizer(const Options& options) {
        if (!localizer_) localizer_ = localize::MakeLocalizer(options.localizer, options.plates);
        return *localizer_;
    }

  private:
    std::unique_ptr<localize::Localizer> localizer_;
};

}  // namespace plate::cli
