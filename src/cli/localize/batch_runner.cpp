#include "cli/localize/batch_runner.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plate::cli {

namespace {

// How many items each thread may be ahead of the output.
constexpr std::size_t AheadPerThread = 4;

void RunOnCallingThread(const BatchCallbacks& callbacks) {
    const auto state = std::make_unique<JobState>();
    std::size_t done = 0;
    while (const std::optional<ImageJob> job = callbacks.next()) {
        ImageReport report = callbacks.process(*job, *state);
        callbacks.progress(++done);
        callbacks.emit(std::move(report));
    }
}

}  // namespace

void RunBatch(unsigned jobs, std::optional<std::size_t> count, const BatchCallbacks& callbacks) {
    std::size_t threads = std::max(jobs, 1u);
    if (count) threads = std::min(threads, *count);
    if (count && *count == 0) return;
    if (threads <= 1) return RunOnCallingThread(callbacks);

    const std::size_t window = AheadPerThread * threads;
    std::mutex takeMutex;  // held while an item is taken, so that next() runs on one thread
    std::mutex mutex;      // guards everything below
    std::condition_variable changed, room;
    // The reports of items emitted ... taken - 1, each once it is finished.
    std::deque<std::optional<ImageReport>> pending;
    std::size_t taken = 0, emitted = 0, done = 0;
    bool ended = false;

    const auto work = [&] {
        const auto state = std::make_unique<JobState>();
        for (;;) {
            std::size_t index;
            std::unique_lock take(takeMutex);
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return ended || taken < emitted + window; });
                if (ended) return;
            }
            // Outside the main lock: reading a list may wait for its next line, and finished
            // reports must reach the output meanwhile.
            std::optional<ImageJob> job = callbacks.next();
            {
                const std::lock_guard lock(mutex);
                if (!job) {
                    ended = true;
                    changed.notify_all();
                    room.notify_all();
                    return;
                }
                index = taken++;
                pending.emplace_back();
            }
            take.unlock();
            ImageReport report = callbacks.process(*job, *state);
            {
                const std::lock_guard lock(mutex);
                pending[index - emitted] = std::move(report);
                ++done;
            }
            changed.notify_one();
        }
    };
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

    std::size_t reportedDone = 0;
    for (;;) {
        std::vector<ImageReport> ready;
        std::size_t nowDone;
        bool finished;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done > reportedDone || (ended && emitted == taken); });
            nowDone = done;
            while (!pending.empty() && pending.front()) {
                // The report's memory goes as soon as it is printed.
                ready.push_back(std::move(*pending.front()));
                pending.pop_front();
                ++emitted;
            }
            finished = ended && emitted == taken;
        }
        room.notify_all();
        if (nowDone != reportedDone) {
            reportedDone = nowDone;
            callbacks.progress(nowDone);
        }
        for (ImageReport& report : ready) callbacks.emit(std::move(report));
        if (finished) break;
    }
}

}  // namespace plate::cli
