// What a command-line program is given to talk to its user, and the exit statuses both programs
// answer with. Only a program's top level prints errors and chooses the exit status.
#pragma once

#include <atomic>
#include <istream>
#include <ostream>

namespace plate::cli {

enum ExitStatus : int {
    ExitSuccess = 0,        // every picture read and its run completed
    ExitFailure = 1,        // a picture not read or written, or a run stopped early
    ExitUsage = 2,          // the command line itself is wrong
    ExitInterrupted = 130,  // Ctrl-C left inputs unread (128 + SIGINT, as a shell reports it)
};

struct Console {
    std::ostream& out;  // the JSON lines, and --help
    std::ostream& err;  // messages and the progress bar
    bool errIsTerminal = false;
    unsigned cores = 1;          // the default of --jobs
    std::istream* in = nullptr;  // what --files-from=- reads; none refuses it
    // Set (from a signal handler) when the user asks to stop: no further input is started, a
    // video or stream ends at its next frame, and the lines so far are written.
    const std::atomic<bool>* interrupted = nullptr;
};

}  // namespace plate::cli
