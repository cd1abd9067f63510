// plate-evaluate: a localizer judged against annotated folders of pictures.
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/evaluate/evaluate_command.h"
#include "finder/plate_finder.h"

// Packs the arguments, standard streams and core count for RunEvaluateCommand, whose result
// becomes the exit status. Stream synchronisation is switched off before any output here, and
// hardware_concurrency() may give 0 when unknown.
int main(int argc, char** argv) {
    plate::finder::KeepToCallingThread();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const plate::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                                      std::thread::hardware_concurrency()};
    return plate::cli::RunEvaluateCommand(arguments, console);
}
