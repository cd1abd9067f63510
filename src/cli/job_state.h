// What one job (one batch thread) keeps from picture to picture: the engine with its planes and
// the host with the frame and the result image. Nothing in it is shared between threads.
#pragma once

#include "cli/frame_host.h"
#include "plate/localization_run.h"

namespace plate::cli {

struct JobState {
    LocalizationEngine engine;
    FrameHost host;
};

}  // namespace plate::cli
