#include "reader/ctc_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hand_made_steps.h"

namespace plate::reader {
namespace {

using test::HandMadeSteps;
using test::Spelled;
using test::Step;

TEST(GreedyDecoding, MergesRepeatsAndDropsBlanks) {
    // A A - A - B B: the first two steps are one A, the blank separates a second A.
    const StepProbabilities steps = HandMadeSteps(
        {{{'A', 0.9}}, {{'A', 0.6}}, {}, {{'A', 0.8}}, {}, {{'B', 0.7}}, {{'B', 0.95}}});
    const Decoding decoding = GreedyDecoding(steps);
    EXPECT_EQ(decoding.text, "AAB");
    EXPECT_NEAR(decoding.probability, 0.9 * 0.6 * 0.8 * 0.7 * 0.95, 1e-12);
    EXPECT_EQ(decoding.characterProbabilities, (std::vector<double>{0.9, 0.8, 0.95}));
}

TEST(StepProbabilities, ReadsTheModelsClassMajorScores) {
    // Three steps whose largest score is A, then B, then the digit 7, laid out scores[c * T + t].
    constexpr int T = 3;
    std::vector<float> scores(ClassCount * T, 0.0f);
    scores[ClassOfCharacter('A') * T + 0] = 10;
    scores[ClassOfCharacter('B') * T + 1] = 10;
    scores[ClassOfCharacter('7') * T + 2] = 10;
    StepProbabilities steps;
    steps.assignFromScores(scores.data(), T);
    EXPECT_EQ(GreedyDecoding(steps).text, "AB7");
    const double expected = std::exp(10.0) / (std::exp(10.0) + 36);
    EXPECT_NEAR(steps.probability(1, ClassOfCharacter('B')), expected, 1e-12);
    EXPECT_NEAR(steps.logProbability(1, ClassOfCharacter('B')), std::log(expected), 1e-12);
}

TEST(BeamAlternatives, OrdersDistinctTextsByTheirMostProbablePath) {
    // Step 1: A 0.6 or nothing 0.4; step 2: B 0.5, 8 0.4 or nothing 0.1.
    const StepProbabilities steps = HandMadeSteps({{{'A', 0.6}}, {{'B', 0.5}, {'8', 0.4}}});
    const std::vector<TextProbability> texts = BeamAlternatives(steps, 10);
    const std::vector<std::pair<std::string, double>> expected = {
        {"AB", 0.30}, {"A8", 0.24}, {"B", 0.20}, {"8", 0.16}, {"A", 0.06}, {"", 0.04}};
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].first) << i;
        EXPECT_NEAR(texts[i].probability, expected[i].second, 1e-12) << i;
    }
    EXPECT_EQ(BeamAlternatives(steps, 2).size(), 2u);
}

TEST(BeamAlternatives, KeepsTheBestPathOfATextNotTheSumOfItsPaths) {
    // "A" is spelled by A - (0.42), A A (0.18) and - A (0.12); the blank path is 0.28; "AA" cannot
    // be spelled in two steps (it needs a blank between). A's probability is its best path's.
    const StepProbabilities steps = HandMadeSteps({{{'A', 0.6}}, {{'A', 0.3}}});
    const std::vector<TextProbability> texts = BeamAlternatives(steps, 5);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "A");
    EXPECT_NEAR(texts[0].probability, 0.42, 1e-12);
    EXPECT_EQ(texts[1].text, "");
    EXPECT_NEAR(texts[1].probability, 0.28, 1e-12);
}

TEST(BeamAlternatives, StartsWithTheGreedyReadingAndItsProbability) {
    const StepProbabilities steps = HandMadeSteps({{{'R', 0.7}, {'P', 0.2}},
                                                   {{'K', 0.55}},
                                                   {{'0', 0.5}, {'O', 0.45}},
                                                   {},
                                                   {{'1', 0.6}, {'I', 0.3}}});
    const Decoding greedy = GreedyDecoding(steps);
    const std::vector<TextProbability> texts = BeamAlternatives(steps, 3);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, greedy.text);
    EXPECT_NEAR(texts[0].probability, greedy.probability, 1e-12);
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_LE(texts[i].probability, texts[i - 1].probability);
}

TEST(BeamAlternatives, ANarrowBeamKeepsTheMostProbablePrefixes) {
    // Step 1: A 0.4, B 0.35 or nothing 0.25; step 2: C 0.9 or nothing 0.1. A beam narrower than
    // the three prefixes of step 1 drops the least probable ones there and at the end, and still
    // gives the most probable texts in their order.
    const StepProbabilities steps = HandMadeSteps({{{'A', 0.4}, {'B', 0.35}}, {{'C', 0.9}}});
    const std::vector<std::pair<std::string, double>> expected = {
        {"AC", 0.36}, {"BC", 0.315}, {"C", 0.225}, {"A", 0.04}, {"B", 0.035}, {"", 0.025}};
    for (int width : {1, 2, 3, 16}) {
        const std::vector<TextProbability> texts = BeamAlternatives(steps, 10, width);
        ASSERT_EQ(texts.size(), std::min<std::size_t>(expected.size(), width)) << width;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, expected[i].first) << width << " " << i;
            EXPECT_NEAR(texts[i].probability, expected[i].second, 1e-12) << width << " " << i;
        }
    }
}

TEST(BestPathOf, AlignsATextToTheSteps) {
    // "AA" needs a blank between its two As: three steps at least.
    EXPECT_EQ(BestPathOf(HandMadeSteps(Spelled("AA")), "AA").probability, 0);
    const Decoding aa = BestPathOf(HandMadeSteps(Spelled("A-A")), "AA");
    EXPECT_NEAR(aa.probability, 0.9 * 1.0 * 0.9, 1e-12);
    EXPECT_EQ(aa.characterProbabilities, (std::vector<double>{0.9, 0.9}));
    // A character the steps never give has no path; one outside the alphabet neither.
    EXPECT_EQ(BestPathOf(HandMadeSteps(Spelled("AB")), "AC").probability, 0);
    EXPECT_EQ(BestPathOf(HandMadeSteps(Spelled("AB")), "a").probability, 0);
    // The other character of a step costs what the step gives it.
    const StepProbabilities steps = HandMadeSteps({{{'8', 0.7}, {'B', 0.2}}, {{'C', 0.9}}});
    EXPECT_NEAR(BestPathOf(steps, "BC").probability, 0.2 * 0.9, 1e-12);
    EXPECT_NEAR(BestPathOf(steps, "").probability, 0.1 * 0.1, 1e-12);
}

}  // namespace
}  // namespace plate::reader
