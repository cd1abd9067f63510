// plate-localize: the localization over picture files, videos and streams, one JSON line per
// picture or frame.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/common/output_file.h"
#include "cli/localize/command_line.h"
#include "finder/plate_finder.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// What SIGINT did before CatchInterrupt: remove the temporary output files and end.
struct sigaction beforeInterrupt {};

extern "C" void OnInterrupt(int) {
    interrupted.store(true);
    sigaction(SIGINT, &beforeInterrupt, nullptr);
}

// The first Ctrl-C asks the command to stop after the lines in progress (outputs being written
// are finished and renamed as usual); the handler then reverts to the one before, so that a
// second Ctrl-C ends the program at once, still without leaving temporary files.
void CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &beforeInterrupt);
}

// Pictures come one after another at similar sizes, and each needs its file's bytes and its
// decoded pixels for a moment. By default the C library gives such blocks back to the system
// as soon as they are freed (it trims the heap, or unmaps blocks it mapped) and the next
// picture faults the same amount back in, zero-filled by the kernel: on 384 x 288 BMP frames
// that cost more than the engine's run. Blocks up to 32 MB (the library's own largest
// automatic threshold; a 10-megapixel picture's pixels) now stay in the heap for the next
// picture, and the heap is trimmed only above 64 MB free; larger blocks are still mapped and
// unmapped each time. Measured on 400 such frames with one job: 4.5 times faster end to end,
// for 1.1 MB more at the peak (the 108 photographs: 1.2 MB more with one job, 4.2 MB with two).
void KeepPictureMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

int main(int argc, char** argv) {
    // Each job runs one picture at a time; OpenCV's own worker threads would only crowd them.
    plate::finder::KeepToCallingThread();
    std::ios::sync_with_stdio(false);
    KeepPictureMemory();
    plate::cli::RemoveTemporaryFilesOnSignals();
    CatchInterrupt();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plate::cli::Console console{
        std::cout, std::cerr,   isatty(STDERR_FILENO) == 1, std::thread::hardware_concurrency(),
        &std::cin, &interrupted};
    return plate::cli::RunCommandLine(arguments, console);
}
