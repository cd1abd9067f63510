// Runs many pictures on several threads and hands their reports back in input order.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "cli/common/image_report.h"
#include "cli/localize/image_job.h"
#include "cli/localize/job_state.h"

namespace plate::cli {

struct BatchCallbacks {
    // The next item, or none when there are no more. Called by one thread at a time, so it may
    // read a list as it goes; items are numbered in the order it hands them out.
    std::function<std::optional<ImageJob>()> next;
    // Processes an item with the calling thread's own job state. Must not throw.
    std::function<ImageReport(const ImageJob& job, JobState& state)> process;
    // Called on the calling thread whenever the number of finished items grows.
    std::function<void(std::size_t finished)> progress;
    // Called on the calling thread with every report, in item order.
    std::function<void(ImageReport&& report)> emit;
};

// Processes the items on `jobs` threads (fewer when `count`, the number of items if known, is
// smaller), each with a JobState of its own; with one job everything runs on the calling
// thread. Reports are emitted as soon as all earlier ones are, so output starts before the last
// picture is done; the threads run at most a few items ahead of the output, so that a slow item
// (or a slow reader of the output) does not make finished reports pile up.
void RunBatch(unsigned jobs, std::optional<std::size_t> count, const BatchCallbacks& callbacks);

}  // namespace plate::cli
