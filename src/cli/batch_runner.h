// Runs many pictures on several threads and hands their reports back in input order.
#pragma once

#include <cstddef>
#include <functional>

#include "cli/image_report.h"
#include "plate/localization_run.h"

namespace plate::cli {

struct BatchCallbacks {
    // Processes item i with the calling thread's own engine. Must not throw.
    std::function<ImageReport(std::size_t index, LocalizationEngine& engine)> process;
    // Called on the calling thread whenever the number of finished items grows.
    std::function<void(std::size_t finished)> progress;
    // Called on the calling thread with every report, in item order.
    std::function<void(ImageReport&& report)> emit;
};

// Processes `count` items on min(jobs, count) threads, each with one LocalizationEngine of its
// own; with one job everything runs on the calling thread. Reports are emitted as soon as all
// earlier ones are, so output starts before the last picture is done.
void RunBatch(std::size_t count, unsigned jobs, const BatchCallbacks& callbacks);

}  // namespace plate::cli
