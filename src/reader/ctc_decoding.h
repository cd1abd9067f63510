// Decoding the model's per-step class scores: the best reading, its alternatives, and the
// probability of any given text. A reading's probability is that of its most probable path (one
// class per step that collapses to the text: repeats merged, blanks dropped), so that the best
// reading's probability is the greedy path's and every other text is weighed the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reader/alphabet.h"

namespace plate::reader {

// The softmax of each step's scores, as probabilities and their natural logarithms.
class StepProbabilities {
  public:
    int steps() const { return steps_; }
    double probability(int step, int c) const { return probabilities_[step * ClassCount + c]; }
    double logProbability(int step, int c) const { return logs_[step * ClassCount + c]; }

    // From raw scores laid out class-major, scores[c * steps + t], as the model's [1, 37, 1, T]
    // output holds them. The memory of earlier calls is reused.
    void assignFromScores(const float* scores, int steps);
    // From probabilities laid out step-major, rows[t * 37 + c], each row summing to 1 (tests).
    void assignFromProbabilities(const std::vector<double>& rows);

  private:
    int steps_ = 0;
    std::vector<double> probabilities_, logs_;
};

struct Decoding {
    std::string text;
    double probability = 0;  // 0 when no path spells the text
    // Per character: its highest probability over the steps of the path that spell it.
    std::vector<double> characterProbabilities;
};

// The greedy path: the most probable class at every step, collapsed.
Decoding GreedyDecoding(const StepProbabilities& steps);

// The most probable path that spells `text` (capitals and digits only), found by aligning the
// text to the steps; a probability of 0 when the steps are too few for it.
Decoding BestPathOf(const StepProbabilities& steps, std::string_view text);

struct TextProbability {
    std::string text;
    double probability = 0;
};

// Up to `count` distinct texts, most probable first: a prefix beam search of `beamWidth` prefixes
// that keeps, for every prefix, its most probable path. The first is always the greedy reading
// (the most probable path overall stays at the head of the beam at every step). At each step only
// the classes of probability at least 1e-3, at most the 6 most probable, extend the prefixes: a
// text that needs a less probable class is too improbable to be worth reporting.
std::vector<TextProbability> BeamAlternatives(const StepProbabilities& steps, int count,
                                              int beamWidth = 16);

}  // namespace plate::reader
