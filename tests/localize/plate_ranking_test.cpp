// The order of read plates: what the box and its reading say together, with the fitted weights
// that the library ships.
#include "localize/plate_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "localize/localizer.h"

namespace plate::localize {
namespace {

// A plate of the finder with that score, read as `text` with that confidence.
Plate Read(int x0, double score, const std::string& text, double confidence) {
    // The boxes built here differ in x0 and score alone, all 60 wide and 20 high, so a test can
    // tell plates apart by x0. An empty `text` still gives a plate that has a reading, unlike a
    // Plate built from its box alone.
    reader::Reading reading;
    reading.text = text;
    reading.confidence = confidence;
    return {Box{x0, 10, x0 + 60, 30, score}, reading};
}

// Within one case the x0 values must differ, since they identify a plate after the ordering.
// PrintTo makes gtest show the case's sentence instead of its raw bytes.
struct OrderCase {
    const char* what;
    Method method;
    std::vector<Plate> plates;    // in the localizer's order
    std::vector<int> firstEdges;  // each box's x0, in the expected order
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }
};

class PlateOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(PlateOrder, FollowsBoxAndReading) {
    // A copy, because GetParam() is const and the ordering rearranges the vector it is given.
    std::vector<Plate> plates = GetParam().plates;
    OrderByPlateProbability(GetParam().method, plates);
    std::vector<int> edges;
    // Comparing the left edges as one list checks the whole order and also that no plate was lost
    // or added.
    for (const Plate& plate : plates) edges.push_back(plate.box.x0);
    EXPECT_EQ(edges, GetParam().firstEdges) << GetParam().what;
}

// Finder scores: 3.6 a box nearly always a plate (confidence 0.97), 2.5 one about as often as
// not (0.65), 0.9 rarely (0.1), -0.5 hardly ever (0.02).
INSTANTIATE_TEST_SUITE_P(
    Cases, PlateOrder,
    testing::Values(
        OrderCase{"a confident registration lifts the second box over a word",
                  Method::CharacterRows,
                  {Read(0, 2.5, "CARMAX", 0.8), Read(100, 0.9, "ABC1234", 0.9)},
                  {100, 0}},
        OrderCase{"a confident registration lifts the second box over an unread first",
                  Method::CharacterRows,
                  {Read(0, 2.5, "", 0), Read(100, 0.9, "7KQ2041", 0.7)},
                  {100, 0}},
        OrderCase{"a weak box read as garbage stays second behind an unread strong box",
                  Method::CharacterRows,
                  {Read(0, 3.6, "", 0), Read(100, -0.5, "1", 0.2)},
                  {0, 100}},
        OrderCase{"a sure reading too short for a plate does not lift a weak box",
                  Method::CharacterRows,
                  {Read(0, 3.4, "", 0), Read(100, -0.7, "AAA", 0.99)},
                  {0, 100}},
        OrderCase{"a weak guess of seven characters does not lift a weak box",
                  Method::CharacterRows,
                  {Read(0, 3.4, "AA", 0.001), Read(100, -0.7, "AAAAAAA", 0.1)},
                  {0, 100}},
        OrderCase{"a weak box read as garbage stays second behind a read plate",
                  Method::CharacterRows,
                  {Read(0, 2.5, "ABC1234", 0.5), Read(100, -0.5, "II", 0.3)},
                  {0, 100}},
        OrderCase{"a strong box read as a plate stays first against a registration-like second",
                  Method::CharacterRows,
                  {Read(0, 3.6, "WA56660", 0.9), Read(100, 0.9, "M1LE23", 0.9)},
                  {0, 100}},
        OrderCase{"equal evidence keeps the localizer's order",
                  Method::CharacterRows,
                  {Read(0, 2.5, "ABC123", 0.6), Read(100, 2.5, "XYZ789", 0.6),
                   Read(200, 2.5, "ABC123", 0.6)},
                  {0, 100, 200}},
        OrderCase{"the edge-density engine's windows keep the engine's order",
                  Method::EdgeDensity,
                  {Read(0, 15, "", 0), Read(100, 7, "ABC1234", 0.9)},
                  {0, 100}}));

TEST(PlateEvidence, DescribesTheReading) {
    // Seven characters mixing letters and digits: both text-shape fields carry the confidence
    // itself, 0.9, rather than a plain 1, and the log-odds are ln(0.9 / 0.1) = ln 9, about 2.197.
    const PlateEvidence plate = EvidenceOf(Method::CharacterRows, Read(0, 2.5, "AB12345", 0.9));
    EXPECT_NEAR(plate.textLogit, std::log(0.9 / 0.1), 1e-12);
    EXPECT_EQ(plate.plateLength, 0.9);
    EXPECT_EQ(plate.lettersAndDigits, 0.9);
    // Too long for a registration, and letters only.
    const PlateEvidence word = EvidenceOf(Method::CharacterRows, Read(0, 2.5, "DEALERSHIP", 0.9));
    EXPECT_EQ(word.plateLength, 0);
    EXPECT_EQ(word.lettersAndDigits, 0);
    // The 0.9 counts for nothing here: the log-odds of the ten-letter word drop to those of an
    // empty reading, so a confidently read sign gains nothing over a box without text.
    EXPECT_EQ(word.textLogit, EvidenceOf(Method::CharacterRows, Read(0, 2.5, "", 0)).textLogit);
    // Unread and read empty weigh the same: the lowest text log-odds.
    const PlateEvidence unread = EvidenceOf(Method::CharacterRows, Plate(Box{0, 0, 9, 9, 2.5}));
    const PlateEvidence empty = EvidenceOf(Method::CharacterRows, Read(0, 2.5, "", 0));
    // The two boxes have different corners but the same score of 2.5, so equal values also mean
    // that the place and size of a box stay out of its evidence.
    EXPECT_EQ(unread.values(), empty.values());
    // A confidence of 0 taken as it is would give ln 0, minus infinity; holding it at the limit
    // keeps the log-odds finite.
    EXPECT_NEAR(empty.textLogit,
                std::log(EvidenceProbabilityLimit / (1 - EvidenceProbabilityLimit)), 1e-12);
}

// Each comparison changes one input against the same base, the score from 2.0 to 3.0 or the
// confidence from 0.5 to 0.9, so a weight of the wrong sign fails on its own line.
TEST(PlateProbability, RisesWithEitherConfidence) {
    const double base = PlateProbability(Method::CharacterRows, Read(0, 2.0, "AB1234", 0.5));
    EXPECT_GT(PlateProbability(Method::CharacterRows, Read(0, 3.0, "AB1234", 0.5)), base);
    EXPECT_GT(PlateProbability(Method::CharacterRows, Read(0, 2.0, "AB1234", 0.9)), base);
    EXPECT_GT(base, 0);
    EXPECT_LT(base, 1);
}

}  // namespace
}  // namespace plate::localize
