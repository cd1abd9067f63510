/*
 * Runs the command line inside the process on string streams and picks values out of the JSON
 * lines it prints. RunCli hands its longer argument list to RunCliAsGiven, which gathers the
 * status, both texts and the split lines. WithoutConfidence and Field then work on one such line
 * as plain text, without a JSON parser.
 */
#include "cli_run.h"

#include <sstream>
#include <stdexcept>

#include "cli/localize/command_line.h"

namespace plate::cli::testing {

Outcome RunCli(const std::vector<std::string>& arguments, unsigned cores,
               const std::string& input) {
    std::vector<std::string> all = EngineLines;
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunCliAsGiven(all, cores, input);
}

std::string WithoutConfidence(const std::string& line) {
    std::string out = line;
    const std::string key = ",\"confidence\":";
    // A plate's confidence follows its score; an alternative's follows its text, and stays.
    for (std::size_t at = out.find("\"score\":"); at != std::string::npos;
         at = out.find("\"score\":", at + 1)) {
        // The score is a number, so the first comma or brace ends it: {"score":9,"confidence":0.5}
        // becomes {"score":9}.
        const std::size_t start = out.find_first_of(",}", at);
        if (start == std::string::npos || out.compare(start, key.size(), key) != 0) continue;
        const std::size_t end = out.find_first_of(",}", start + key.size());
        out.erase(start, end - start);
    }
    return out;
}

Outcome RunCliAsGiven(const std::vector<std::string>& arguments, unsigned cores,
                      const std::string& input) {
    std::ostringstream out, err;
    std::istringstream in(input);
    Outcome outcome;
    outcome.status = RunCommandLine(arguments, Console{out, err, false, cores, &in, nullptr});
    outcome.out = out.str();
    outcome.err = err.str();
    std::istringstream lines(outcome.out);
    // A newline at the end of the output adds no empty line.
    for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
    return outcome;
}

// The first occurrence of the key counts. The value ends at the first comma or closing bracket
// that is outside strings and nested brackets: from {"best":[5,2,3],"error":null} the field best
// gives [5,2,3].
std::string Field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t start = line.find(key);
    if (start == std::string::npos) throw std::runtime_error("no field " + name + " in " + line);
    std::size_t i = start + key.size();
    int depth = 0;
    bool inString = false;
    const std::size_t begin = i;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0) {
            break;
        }
    }
    return line.substr(begin, i - begin);
}

}  // namespace plate::cli::testing
