#include "reader/ctc_decoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace plate::reader {

namespace {

constexpr double Impossible = -std::numeric_limits<double>::infinity();

// Classes that may extend a prefix at one step.
constexpr double SmallestFollowedProbability = 1e-3;
constexpr int MostFollowedClasses = 6;

double ExpOrZero(double logValue) { return logValue == Impossible ? 0.0 : std::exp(logValue); }

}  // namespace

void StepProbabilities::assignFromScores(const float* scores, int steps) {
    steps_ = steps;
    probabilities_.resize(std::size_t(steps) * ClassCount);
    logs_.resize(probabilities_.size());
    for (int t = 0; t < steps; ++t) {
        double largest = scores[t];
        for (int c = 1; c < ClassCount; ++c) largest = std::max(largest, double(scores[c * steps + t]));
        double sum = 0;
        for (int c = 0; c < ClassCount; ++c) sum += std::exp(double(scores[c * steps + t]) - largest);
        const double logSum = std::log(sum);
        for (int c = 0; c < ClassCount; ++c) {
            const double logValue = double(scores[c * steps + t]) - largest - logSum;
            logs_[t * ClassCount + c] = logValue;
            probabilities_[t * ClassCount + c] = std::exp(logValue);
        }
    }
}

void StepProbabilities::assignFromProbabilities(const std::vector<double>& rows) {
    steps_ = int(rows.size() / ClassCount);
    probabilities_.assign(rows.begin(), rows.begin() + std::size_t(steps_) * ClassCount);
    logs_.resize(probabilities_.size());
    for (std::size_t i = 0; i < probabilities_.size(); ++i)
        logs_[i] = probabilities_[i] > 0 ? std::log(probabilities_[i]) : Impossible;
}

Decoding GreedyDecoding(const StepProbabilities& steps) {
    Decoding decoding;
    double logProbability = 0;
    int previous = BlankClass;
    for (int t = 0; t < steps.steps(); ++t) {
        int best = 0;
        for (int c = 1; c < ClassCount; ++c)
            if (steps.probability(t, c) > steps.probability(t, best)) best = c;
        logProbability += steps.logProbability(t, best);
        const double p = steps.probability(t, best);
        if (best != BlankClass && best == previous) {
            decoding.characterProbabilities.back() = std::max(decoding.characterProbabilities.back(), p);
        } else if (best != BlankClass) {
            decoding.text += CharacterOfClass(best);
            decoding.characterProbabilities.push_back(p);
        }
        previous = best;
    }
    decoding.probability = ExpOrZero(logProbability);
    return decoding;
}

Decoding BestPathOf(const StepProbabilities& steps, std::string_view text) {
    Decoding decoding;
    decoding.text = std::string(text);
    decoding.characterProbabilities.assign(text.size(), 0.0);
    // The text with a blank before, between and after its characters: a path walks through these
    // states in order, staying, moving on by one, or skipping a blank between two different
    // characters.
    std::vector<int> states(2 * text.size() + 1, BlankClass);
    for (std::size_t i = 0; i < text.size(); ++i) {
        states[2 * i + 1] = ClassOfCharacter(text[i]);
        if (states[2 * i + 1] < 0) return decoding;
    }
    const int stateCount = int(states.size()), stepCount = steps.steps();
    if (stepCount == 0) return decoding;
    std::vector<double> best(std::size_t(stepCount) * stateCount, Impossible);
    std::vector<std::uint8_t> cameBack(best.size(), 0);  // how many states the path moved on by
    best[0] = steps.logProbability(0, BlankClass);
    if (stateCount > 1) best[1] = steps.logProbability(0, states[1]);
    for (int t = 1; t < stepCount; ++t) {
        const double* before = &best[std::size_t(t - 1) * stateCount];
        double* now = &best[std::size_t(t) * stateCount];
        for (int s = 0; s < stateCount; ++s) {
            double from = before[s];
            std::uint8_t moved = 0;
            if (s >= 1 && before[s - 1] > from) from = before[s - 1], moved = 1;
            if (s >= 2 && states[s] != BlankClass && states[s] != states[s - 2] &&
                before[s - 2] > from)
                from = before[s - 2], moved = 2;
            if (from == Impossible) continue;
            now[s] = from + steps.logProbability(t, states[s]);
            cameBack[std::size_t(t) * stateCount + s] = moved;
        }
    }
    const double* last = &best[std::size_t(stepCount - 1) * stateCount];
    int s = stateCount - 1;
    if (stateCount > 1 && last[stateCount - 2] > last[s]) s = stateCount - 2;
    if (last[s] == Impossible) return decoding;
    decoding.probability = std::exp(last[s]);
    for (int t = stepCount - 1; t >= 0; --t) {
        if (states[s] != BlankClass) {
            double& character = decoding.characterProbabilities[std::size_t(s / 2)];
            character = std::max(character, steps.probability(t, states[s]));
        }
        s -= cameBack[std::size_t(t) * stateCount + s];
    }
    return decoding;
}

std::vector<TextProbability> BeamAlternatives(const StepProbabilities& steps, int count,
                                              int beamWidth) {
    // A prefix's most probable path so far, ending in a blank or in its last character.
    struct Prefix {
        std::string text;
        double endsInBlank = Impossible, endsInCharacter = Impossible;
        double best() const { return std::max(endsInBlank, endsInCharacter); }
    };
    // Equal probabilities are ordered by text, so that the order never depends on the beam's.
    const auto moreProbable = [](const Prefix& a, const Prefix& b) {
        return a.best() != b.best() ? a.best() > b.best() : a.text < b.text;
    };
    std::vector<Prefix> beam(1), next;
    beam[0].endsInBlank = 0;
    std::unordered_map<std::string, std::size_t> nextIndex;
    const auto slot = [&](const std::string& text) -> Prefix& {
        const auto [found, added] = nextIndex.try_emplace(text, next.size());
        if (added) next.push_back(Prefix{text});
        return next[found->second];
    };
    const auto raise = [](double& value, double candidate) { value = std::max(value, candidate); };
    std::array<int, ClassCount> order;
    for (int t = 0; t < steps.steps(); ++t) {
        for (int c = 0; c < ClassCount; ++c) order[c] = c;
        std::partial_sort(order.begin(), order.begin() + MostFollowedClasses, order.end(),
                          [&](int a, int b) { return steps.probability(t, a) > steps.probability(t, b); });
        next.clear();
        nextIndex.clear();
        for (const Prefix& prefix : beam) {
            for (int k = 0; k < MostFollowedClasses; ++k) {
                const int c = order[k];
                if (k > 0 && steps.probability(t, c) < SmallestFollowedProbability) break;
                const double logP = steps.logProbability(t, c);
                if (c == BlankClass) {
                    raise(slot(prefix.text).endsInBlank, prefix.best() + logP);
                    continue;
                }
                const char character = CharacterOfClass(c);
                if (!prefix.text.empty() && prefix.text.back() == character) {
                    // The same character again: a repeat unless a blank separates the two.
                    raise(slot(prefix.text).endsInCharacter, prefix.endsInCharacter + logP);
                    raise(slot(prefix.text + character).endsInCharacter, prefix.endsInBlank + logP);
                } else {
                    raise(slot(prefix.text + character).endsInCharacter, prefix.best() + logP);
                }
            }
        }
        std::erase_if(next, [](const Prefix& p) { return p.best() == Impossible; });
        const std::size_t kept = std::min<std::size_t>(next.size(), std::size_t(beamWidth));
        std::partial_sort(next.begin(), next.begin() + kept, next.end(), moreProbable);
        next.resize(kept);
        std::swap(beam, next);
    }
    std::sort(beam.begin(), beam.end(), moreProbable);
    std::vector<TextProbability> texts;
    for (const Prefix& prefix : beam) {
        if (int(texts.size()) == count) break;
        texts.push_back({prefix.text, ExpOrZero(prefix.best())});
    }
    return texts;
}

}  // namespace plate::reader
