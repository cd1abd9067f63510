/*
 * Spreads items over worker threads while the calling thread hands out the results. Workers claim
 * indexes from a shared counter and store their reports in the slot of the same index. The calling
 * thread waits for news, takes the unbroken run of finished slots that follows the last emitted
 * one, and calls progress and emit with the lock released, so slow output does not hold up the
 * workers.
 */
#include "cli/batch_runner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plate::cli {

void RunBatch(std::size_t count, unsigned jobs, const BatchCallbacks& callbacks) {
    // Zero jobs count as one. A count of zero gives zero threads and takes the branch below, whose
    // loop then does nothing.
    const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1u), count);
    if (threads <= 1) {
        LocalizationEngine engine;
        for (std::size_t i = 0; i < count; ++i) {
            ImageReport report = callbacks.process(i, engine);
            callbacks.progress(i + 1);
            callbacks.emit(std::move(report));
        }
        return;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<ImageReport>> finished(count);
    // Both counters and the slots of finished are shared, and are touched only under mutex once
    // the workers run.
    std::size_t next = 0, done = 0;

    const auto work = [&] {
        LocalizationEngine engine;
        for (;;) {
            std::size_t index;
            {
                const std::lock_guard lock(mutex);
                if (next == count) return;
                index = next++;
            }
            ImageReport report = callbacks.process(index, engine);
            {
                const std::lock_guard lock(mutex);
                finished[index] = std::move(report);
                ++done;
            }
            changed.notify_one();
        }
    };
    // Declared after the state that the workers use, so it is destroyed first: the jthreads join
    // while the mutex, the slots and the counters still exist, also when a callback throws.
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

    std::size_t emitted = 0, reportedDone = 0;
    while (emitted < count) {
        std::vector<ImageReport> ready;
        std::size_t nowDone;
        {
            std::unique_lock lock(mutex);
            // Compares counts instead of relying on the notification, so one that came before the
            // wait is not missed. If items 1 and 2 finish before item 0, ready stays empty and
            // progress gets 2; once item 0 is done, all three are emitted in order.
            changed.wait(lock, [&] { return done > reportedDone; });
            nowDone = done;
            for (std::size_t i = emitted; i < count && finished[i]; ++i) {
                ready.push_back(std::move(*finished[i]));
                finished[i].reset();  // the report's memory goes as soon as it is printed
            }
        }
        reportedDone = nowDone;
        callbacks.progress(nowDone);
        for (ImageReport& report : ready) callbacks.emit(std::move(report));
        emitted += ready.size();
    }
}

}  // namespace plate::cli
