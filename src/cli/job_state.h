// What one job (one batch thread) keeps from picture to picture: the engine with its planes and
// the host with the frame and the result image. Nothing in it is shared between threads, so
// anything else a job should reuse (a picture reader with buffers of its own) belongs here as
// well, made once per job and handed to every picture's processing with the rest.
#pragma once

#include "cli/frame_host.h"
#include "plate/localization_run.h"

namespace plate::cli {

struct JobState {
    LocalizationEngine engine;
    FrameHost host;
};

}  // namespace plate::cli
