// Step probabilities written by hand: each step lists its characters' probabilities, the blank
// taking what is left, so that a test's expected probabilities are products one can check.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "reader/alphabet.h"
#include "reader/ctc_decoding.h"

namespace plate::reader::test {

using Step = std::vector<std::pair<char, double>>;

inline StepProbabilities HandMadeSteps(const std::vector<Step>& steps) {
    std::vector<double> rows(steps.size() * ClassCount, 0.0);
    for (std::size_t t = 0; t < steps.size(); ++t) {
        double left = 1;
        for (const auto& [character, p] : steps[t]) {
            rows[t * ClassCount + ClassOfCharacter(character)] = p;
            left -= p;
        }
        rows[t * ClassCount + BlankClass] = left > 1e-12 ? left : 0.0;
    }
    StepProbabilities probabilities;
    probabilities.assignFromProbabilities(rows);
    return probabilities;
}

// One step per character of `text`, each of probability `p`; '-' is a step of the blank alone.
inline std::vector<Step> Spelled(const char* text, double p = 0.9) {
    std::vector<Step> steps;
    for (const char* c = text; *c; ++c) steps.push_back(*c == '-' ? Step{} : Step{{*c, p}});
    return steps;
}

}  // namespace plate::reader::test
