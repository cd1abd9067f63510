// What one job (one batch thread) keeps from picture to picture: the engine with its planes, the
// picture loader with its file and row buffers, and the host with the frame and the result
// image. Nothing in it is shared between threads.
#pragma once

#include "cli/common/frame_host.h"
#include "picture/frame_loader.h"
#include "plate/localization_run.h"

namespace plate::cli {

struct JobState {
    LocalizationEngine engine;
    picture::FrameLoader loader;
    FrameHost host;
};

}  // namespace plate::cli
