// Running the command line inside the test process, and reading its JSON lines.
#pragma once

#include <string>
#include <vector>

namespace plate::cli::testing {

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<std::string> lines;  // stdout split at newlines
};

// `input` is what --files-from=- reads.
Outcome RunCli(const std::vector<std::string>& arguments, unsigned cores = 2,
               const std::string& input = "");

// The raw JSON text of a top-level field of a line: "[1,2,3]", "null", "\"text\"".
std::string Field(const std::string& line, const std::string& name);

}  // namespace plate::cli::testing
