// plate-localize: the localization over picture files, videos and streams, one JSON line per
// picture or frame.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) { interrupted.store(true); }

// The first Ctrl-C asks the command to stop after the lines in progress; the handler then
// reverts to the default, so that a second one ends the program at once.
void CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    CatchInterrupt();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plate::cli::Console console{std::cout,
                                      std::cerr,
                                      isatty(STDERR_FILENO) == 1,
                                      std::thread::hardware_concurrency(),
                                      &std::cin,
                                      &interrupted};
    return plate::cli::RunCommandLine(arguments, console);
}
