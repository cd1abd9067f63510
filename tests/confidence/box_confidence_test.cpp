// The boxes' confidence: a probability, never lower for a higher score, over the whole range of
// scores (the tables' ends, between their knots, far beyond them, infinities and NaN).
#include "confidence/box_confidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace plate {
namespace {

struct Localizer {
    const char* name;
    double (*confidence)(double);
    double from, to;  // beyond every knot of the committed table on both sides
};

void PrintTo(const Localizer& l, std::ostream* out) { *out << l.name; }

class BoxConfidence : public ::testing::TestWithParam<Localizer> {};

// Scores from far below to far above the table, finely enough to step between its knots.
std::vector<double> Scores(const Localizer& l) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> scores = {-inf, -1e300, -1e6};
    const int steps = 20000;
    for (int i = 0; i <= steps; ++i) scores.push_back(l.from + (l.to - l.from) * i / steps);
    scores.insert(scores.end(), {1e6, 1e300, inf});
    return scores;
}

TEST_P(BoxConfidence, IsAProbabilityThatNeverFallsAsTheScoreRises) {
    const Localizer& l = GetParam();
    double previous = -1;
    for (double score : Scores(l)) {
        const double c = l.confidence(score);
        ASSERT_GE(c, 0.0) << "score " << score;
        ASSERT_LE(c, 1.0) << "score " << score;
        ASSERT_GE(c, previous) << "score " << score;
        previous = c;
    }
}

TEST_P(BoxConfidence, NanScoreGetsTheLowestConfidence) {
    const Localizer& l = GetParam();
    const double lowest = l.confidence(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(l.confidence(std::numeric_limits<double>::quiet_NaN()), lowest);
}

INSTANTIATE_TEST_SUITE_P(Localizers, BoxConfidence,
                         ::testing::Values(
                             // The finder's scores are log-odds among a picture's rows, a few units
                             // either way of 0; the engine's block scores are small whole numbers.
                             Localizer{"character_rows", CharacterRowConfidence, -50.0, 50.0},
                             Localizer{"edge_density", EdgeDensityConfidence, -10.0, 300.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterRowConfidence, SeparatesPlatesFromOtherRows) {
    // On the photographs most boxes of a high score hold a plate and few of a low score do: a
    // table that did not (a flat one, the engine's in its place) would tell a user nothing.
    EXPECT_GT(CharacterRowConfidence(10.0), 0.8);
    EXPECT_LT(CharacterRowConfidence(0.0), 0.2);
}

}  // namespace
}  // namespace plate
