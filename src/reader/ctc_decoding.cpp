#include "reader/ctc_decoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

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
        for (int c = 1; c < ClassCount; ++c)
            largest = std::max(largest, double(scores[c * steps + t]));
        // One exponential per class, kept: a class's probability is its share of their sum. The
        // logarithms, which every text's probability is summed from, come from the scores.
        double* probability = &probabilities_[std::size_t(t) * ClassCount];
        double sum = 0;
        for (int c = 0; c < ClassCount; ++c) {
            probability[c] = std::exp(double(scores[c * steps + t]) - largest);
            sum += probability[c];
        }
        const double logSum = std::log(sum);
        for (int c = 0; c < ClassCount; ++c) {
            logs_[t * ClassCount + c] = double(scores[c * steps + t]) - largest - logSum;
            probability[c] /= sum;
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
            decoding.characterProbabilities.back() =
                std::max(decoding.characterProbabilities.back(), p);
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
    // Every prefix ever kept is a node of a tree of characters, so that a prefix is one number
    // and "the prefix and one more character" one lookup among a node's children.
    struct Node {
        int parent, character, firstChild = -1, nextSibling = -1;
    };
    std::vector<Node> nodes{{-1, BlankClass}};
    // At most one new node per prefix and class at each step: no growth on the way (a very wide
    // beam's bound is not reserved whole; it grows as it goes).
    nodes.reserve(std::min<std::size_t>(
        1 + std::size_t(steps.steps()) * std::size_t(beamWidth) * MostFollowedClasses, 1 << 16));
    const auto childOf = [&](int node, int character) {
        int* link = &nodes[node].firstChild;
        while (*link >= 0) {
            if (nodes[*link].character == character) return *link;
            link = &nodes[*link].nextSibling;
        }
        *link = int(nodes.size());  // read before the push: it may move the nodes
        nodes.push_back({node, character});
        return int(nodes.size()) - 1;
    };
    const auto textOf = [&](int node) {
        std::string text;
        for (; node > 0; node = nodes[node].parent) text += CharacterOfClass(nodes[node].character);
        return std::string(text.rbegin(), text.rend());
    };
    // A prefix's most probable path so far, ending in a blank or in its last character.
    struct Prefix {
        int node;
        double endsInBlank = Impossible, endsInCharacter = Impossible;
        double best() const { return std::max(endsInBlank, endsInCharacter); }
    };
    // Equal probabilities are ordered by text, so that the order never depends on the beam's.
    const auto moreProbable = [&](const Prefix& a, const Prefix& b) {
        return a.best() != b.best() ? a.best() > b.best() : textOf(a.node) < textOf(b.node);
    };
    std::vector<Prefix> beam{{0, 0.0, Impossible}}, next;
    std::vector<int> slotOfNode;  // the node's place in `next`, or -1
    const auto slot = [&](int node) -> Prefix& {
        if (std::size_t(node) >= slotOfNode.size()) slotOfNode.resize(nodes.size(), -1);
        if (slotOfNode[node] < 0) {
            slotOfNode[node] = int(next.size());
            next.push_back({node});
        }
        return next[slotOfNode[node]];
    };
    const auto raise = [](double& value, double candidate) { value = std::max(value, candidate); };
    std::array<int, ClassCount> followed;
    for (int t = 0; t < steps.steps(); ++t) {
        // The classes that extend the prefixes at this step: the most probable one always.
        int count = 0, top = 0;
        for (int c = 0; c < ClassCount; ++c) {
            if (steps.probability(t, c) > steps.probability(t, top)) top = c;
            if (steps.probability(t, c) >= SmallestFollowedProbability) followed[count++] = c;
        }
        if (count == 0) followed[count++] = top;
        if (count > MostFollowedClasses) {
            std::partial_sort(
                followed.begin(), followed.begin() + MostFollowedClasses, followed.begin() + count,
                [&](int a, int b) { return steps.probability(t, a) > steps.probability(t, b); });
            count = MostFollowedClasses;
        }
        next.clear();
        for (const Prefix& prefix : beam) {
            for (int k = 0; k < count; ++k) {
                const int c = followed[k];
                const double logP = steps.logProbability(t, c);
                if (c == BlankClass) {
                    raise(slot(prefix.node).endsInBlank, prefix.best() + logP);
                } else if (prefix.node > 0 && nodes[prefix.node].character == c) {
                    // The same character again: a repeat unless a blank separates the two.
                    raise(slot(prefix.node).endsInCharacter, prefix.endsInCharacter + logP);
                    raise(slot(childOf(prefix.node, c)).endsInCharacter, prefix.endsInBlank + logP);
                } else {
                    raise(slot(childOf(prefix.node, c)).endsInCharacter, prefix.best() + logP);
                }
            }
        }
        for (const Prefix& prefix : next) slotOfNode[prefix.node] = -1;
        std::erase_if(next, [](const Prefix& p) { return p.best() == Impossible; });
        // Only which prefixes stay matters, not their order: a prefix keeps the best of its paths
        // in whatever order they come, and the texts' order (a strict one) is settled at the end.
        if (next.size() > std::size_t(beamWidth)) {
            std::nth_element(next.begin(), next.begin() + beamWidth, next.end(), moreProbable);
            next.resize(std::size_t(beamWidth));
        }
        std::swap(beam, next);
    }
    std::sort(beam.begin(), beam.end(), moreProbable);
    std::vector<TextProbability> texts;
    for (const Prefix& prefix : beam) {
        if (int(texts.size()) == count) break;
        texts.push_back({textOf(prefix.node), ExpOrZero(prefix.best())});
    }
    return texts;
}

}  // namespace plate::reader
