// The whole command line, callable from tests: arguments in, JSON lines and messages out, exit
// status back. Only this level prints errors and chooses the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plate::cli {

enum ExitStatus : int {
    ExitSuccess = 0,  // every picture read and its run completed
    ExitFailure = 1,  // a picture not read or written, or a run stopped early
    ExitUsage = 2,    // the command line itself is wrong
};

struct Console {
    std::ostream& out;  // the JSON lines, and --help
    std::ostream& err;  // messages and the progress bar
    bool errIsTerminal = false;
    unsigned cores = 1;  // the default of --jobs
};

// `arguments` excludes the program name.
int RunCommandLine(const std::vector<std::string>& arguments, const Console& console);

}  // namespace plate::cli
