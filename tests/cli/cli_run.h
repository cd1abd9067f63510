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

// The options that give the edge-density engine's lines as they were before the command line
// read plates, timed them and defaulted to the character-row finder: what most of these tests
// check (the engine's findings, parameters, outputs, inputs). Later options override them.
inline const std::vector<std::string> EngineLines = {"--localizer=density", "--read=no",
                                                     "--no-timing"};

// EngineLines as they are written on a shell's command line, with a space after them.
inline const std::string EngineLineOptions = "--localizer=density --read=no --no-timing ";

// Runs the command line with EngineLines before `arguments`. `input` is what --files-from=-
// reads.
Outcome RunCli(const std::vector<std::string>& arguments, unsigned cores = 2,
               const std::string& input = "");
// Runs the command line with `arguments` alone: its own defaults.
Outcome RunCliAsGiven(const std::vector<std::string>& arguments, unsigned cores = 2,
                      const std::string& input = "");

// The line without any plate's "confidence" field (which the engine's lines did not have).
std::string WithoutConfidence(const std::string& line);

// The raw JSON text of a top-level field of a line: "[1,2,3]", "null", "\"text\"".
std::string Field(const std::string& line, const std::string& name);

}  // namespace plate::cli::testing
