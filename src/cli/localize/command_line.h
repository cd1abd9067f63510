// The whole command line, callable from tests: arguments in, JSON lines and messages out, exit
// status back. Only this level prints errors and chooses the exit status.
#pragma once

#include <string>
#include <vector>

#include "cli/common/console.h"

namespace plate::cli {

// `arguments` excludes the program name.
int RunCommandLine(const std::vector<std::string>& arguments, const Console& console);

}  // namespace plate::cli
