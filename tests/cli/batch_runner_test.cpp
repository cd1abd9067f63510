// Many pictures at once: reports in input order whatever order they finish in, one engine per
// thread, and progress that only grows.
#include "cli/localize/batch_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "cli/common/progress_bar.h"

namespace plate::cli {
namespace {

struct Observed {
    std::vector<std::string> emitted;
    std::vector<std::size_t> progress;
    std::set<const JobState*> engines;  // each with its localizer and engine
    std::set<std::thread::id> threads;
    bool stalled = false;  // the first items were not all running at once
    // The most items taken beyond those the emit callback had seen.
    std::size_t mostAhead = 0;
};

// Runs items "0", "1", ... on `jobs` jobs; with `countKnown` false the runner learns the end
// only from next(), as with a list read as it goes. `emitDelay` makes the output slower than the
// work. The first min(jobs, count) items each wait until all of them have started, so they are
// held by that many threads at once whatever the scheduler does: a runner that starts fewer
// threads never lets them all start, which the wait notices (after a minute, far beyond any
// machine's load) instead of hanging the suite.
Observed RunNumbered(std::size_t count, unsigned jobs, bool countKnown = true,
                     std::chrono::milliseconds emitDelay = {}) {
    Observed seen;
    std::mutex mutex;
    std::condition_variable started;
    const std::size_t together = std::min<std::size_t>(std::max(jobs, 1u), count);
    std::size_t arrived = 0, given = 0;
    std::atomic<std::size_t> emitted = 0;
    BatchCallbacks callbacks;
    callbacks.next = [&]() -> std::optional<ImageJob> {
        if (given == count) return std::nullopt;
        seen.mostAhead = std::max(seen.mostAhead, given - emitted.load());
        return ImageJob{std::to_string(given++), std::nullopt, std::nullopt, std::nullopt};
    };
    callbacks.process = [&](const ImageJob& job, JobState& state) {
        const std::size_t index = std::stoul(job.input);
        {
            std::unique_lock lock(mutex);
            seen.engines.insert(&state);
            seen.threads.insert(std::this_thread::get_id());
            if (index < together) {
                ++arrived;
                started.notify_all();
                if (!started.wait_for(lock, std::chrono::minutes(1),
                                      [&] { return arrived == together; }))
                    seen.stalled = true;
            }
        }
        // Early items take longest, so later ones finish first when there are several threads;
        // the order of the output must not depend on it either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * (count - index) % 40));
        ImageReport report;
        report.input = job.input;
        return report;
    };
    callbacks.progress = [&](std::size_t done) { seen.progress.push_back(done); };
    callbacks.emit = [&](ImageReport&& report) {
        std::this_thread::sleep_for(emitDelay);
        seen.emitted.push_back(report.input);
        ++emitted;
    };
    RunBatch(jobs, countKnown ? std::optional(count) : std::nullopt, callbacks);
    return seen;
}

std::vector<std::string> Numbers(std::size_t count) {
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < count; ++i) numbers.push_back(std::to_string(i));
    return numbers;
}

TEST(BatchRunner, EmitsInInputOrderWithOneEnginePerThread) {
    struct Case {
        std::size_t count;
        unsigned jobs;
        std::size_t threads;
    };
    const Case cases[] = {{12, 1, 1}, {12, 3, 3}, {2, 8, 2}, {1, 4, 1}, {0, 4, 0}};
    for (const Case& c : cases) {
        const Observed seen = RunNumbered(c.count, c.jobs);
        EXPECT_EQ(seen.emitted, Numbers(c.count)) << c.count << " items, " << c.jobs << " jobs";
        EXPECT_FALSE(seen.stalled) << c.count << " items, " << c.jobs << " jobs";
        EXPECT_EQ(seen.threads.size(), c.threads) << c.count << " items, " << c.jobs << " jobs";
        EXPECT_EQ(seen.engines.size(), c.threads) << "engines shared between threads";
        for (std::size_t i = 1; i < seen.progress.size(); ++i)
            EXPECT_GT(seen.progress[i], seen.progress[i - 1]);
        if (c.count) {
            EXPECT_EQ(seen.progress.back(), c.count);
        }
    }
}

// A list read as the work goes: the runner knows the count only at its end.
TEST(BatchRunner, ItemsOfUnknownCountComeOutInOrder) {
    for (const auto& [count, jobs] : {std::pair{0u, 3u}, {1u, 3u}, {40u, 3u}, {40u, 1u}}) {
        const Observed seen = RunNumbered(count, jobs, false);
        EXPECT_EQ(seen.emitted, Numbers(count)) << count << " items, " << jobs << " jobs";
        EXPECT_FALSE(seen.stalled) << count << " items, " << jobs << " jobs";
        EXPECT_EQ(seen.threads.size(), std::min<std::size_t>(count, jobs));
        EXPECT_EQ(seen.progress.empty() ? 0 : seen.progress.back(), count);
    }
}

// When the output is slower than the work, the threads wait instead of piling up reports.
TEST(BatchRunner, ThreadsStayAFewItemsAheadOfTheOutput) {
    const Observed seen = RunNumbered(60, 2, false, std::chrono::milliseconds(1));
    EXPECT_EQ(seen.emitted, Numbers(60));
    // Four items per thread, and those handed to the output but not yet through it.
    EXPECT_LE(seen.mostAhead, 2 * 4 * 2u);
}

TEST(BatchRunner, OneJobRunsOnTheCallingThread) {
    const Observed seen = RunNumbered(3, 1);
    ASSERT_EQ(seen.threads.size(), 1u);
    EXPECT_EQ(*seen.threads.begin(), std::this_thread::get_id());
}

TEST(ProgressBar, LineShowsCountRateAndTimeLeft) {
    using std::chrono::duration;
    struct Case {
        std::size_t done, total;
        double seconds;
        std::string line;
    };
    const Case cases[] = {
        {0, 10, 0.0, "[..............................] 0/10"},
        {5, 10, 2.0, "[###############...............] 5/10  2.5 images/s  0:02 left"},
        {10, 10, 4.0, "[##############################] 10/10  2.5 images/s  0:00 left"},
        {1, 108, 0.5, "[..............................] 1/108  2.0 images/s  0:54 left"},
        {1, 1000, 1.0, "[..............................] 1/1000  1.0 images/s  16:39 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBar::Line(c.done, c.total, duration<double>(c.seconds)), c.line);
}

TEST(ProgressBar, DrawsOnlyOnATerminal) {
    std::ostringstream quiet, terminal;
    ProgressBar off(quiet, 3, false), on(terminal, 3, true);
    for (ProgressBar* bar : {&off, &on}) {
        bar->update(1);
        bar->clear();
        bar->update(3);
        bar->finish();
    }
    EXPECT_EQ(quiet.str(), "");
    const std::string drawn = terminal.str();
    EXPECT_EQ(drawn.rfind("\r\033[K[##########", 0), 0u) << drawn;
    EXPECT_NE(drawn.find("] 3/3"), std::string::npos);
    // The line is cleared at the end, so nothing is left behind on the terminal.
    EXPECT_EQ(drawn.substr(drawn.size() - 4), "\r\033[K");
}

TEST(ProgressBar, ManyQuickUpdatesDrawAFewTimes) {
    std::ostringstream terminal;
    ProgressBar bar(terminal, 1000, true);
    for (std::size_t done = 1; done <= 1000; ++done) bar.update(done);
    const std::string drawn = terminal.str();
    std::size_t draws = 0;
    for (std::size_t at = 0; (at = drawn.find('\r', at)) != std::string::npos; ++at) ++draws;
    // The first and the last count always; in between one draw per tenth of a second at most.
    EXPECT_GE(draws, 2u);
    EXPECT_LT(draws, 10u);
    EXPECT_NE(drawn.find("] 1000/1000"), std::string::npos);
}

}  // namespace
}  // namespace plate::cli
