// plate-localize: the localization over picture files, one JSON line per picture.
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_file.h"

int main(int argc, char** argv) {
    // Has to come before any stream output, as a later call has no guaranteed effect.
    std::ios::sync_with_stdio(false);
    // Set up before the command runs, so it is in place when output files are first written.
    plate::cli::RemoveTemporaryFilesOnSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plate::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                                      std::thread::hardware_concurrency()};
    return plate::cli::RunCommandLine(arguments, console);
}
