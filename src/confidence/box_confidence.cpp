/*
 * Turns a localizer's score into a confidence by linear interpolation in a table of knots; both
 * entry points share one lookup and differ only in the table they pass.
 */
#include "confidence/box_confidence.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace plate {

namespace {

struct ConfidenceKnot {
    double score;
    double confidence;
};

#include "confidence/confidence_tables.inc"

// Linear between the knots (ascending in score and in confidence), the end's value beyond them.
template <std::size_t N>
double Interpolate(const std::array<ConfidenceKnot, N>& knots, double score) {
    static_assert(N > 0, "a table without knots");
    // NaN needs its own test: it compares false with every knot and would otherwise fall through
    // to the last knot's confidence.
    if (std::isnan(score) || score <= knots.front().score) return knots.front().confidence;
    for (std::size_t i = 1; i < N; ++i) {
        const ConfidenceKnot& a = knots[i - 1];
        const ConfidenceKnot& b = knots[i];
        // Between knots (1, 0.2) and (3, 0.6), a score of 2 gives 0.4.
        if (score <= b.score)
            return a.confidence +
                   (b.confidence - a.confidence) * (score - a.score) / (b.score - a.score);
    }
    return knots.back().confidence;
}

}  // namespace

double CharacterRowConfidence(double score) { return Interpolate(CharacterRowKnots, score); }

double EdgeDensityConfidence(double score) { return Interpolate(EdgeDensityKnots, score); }

}  // namespace plate
