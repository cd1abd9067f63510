/*
 * Checks how a table of plate formats corrects a reading, and how such tables are parsed and
 * found. The choice tests build step probabilities by hand, decode them into alternatives and let
 * ChooseByRegion pick, so that each expected confidence is a product that can be worked out on
 * paper. The file tests parse small texts for their exact error messages, load the region files
 * that ship with the program, and look regions up in a directory tree made for the purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hand_made_steps.h"
#include "reader/region_choice.h"
#include "reader/region_formats.h"

namespace plate::reader {
namespace {

using test::HandMadeSteps;
using test::Spelled;
using test::Step;

// The order matters to the tests below: formats[0] is the old format and formats[1] the Mercosur
// one. A reading's regionFormat is the line's spelling with its separators, without the comment
// after '#'.
RegionFormats Brazil() {
    return ParseRegionFormats("LLL-DDDD  # old\nLLL D L DD  # Mercosur\n", "br.txt", "br");
}

struct ChoiceCase {
    const char* name;
    std::vector<Step> steps;
    std::string text;
    double probability;  // the chosen reading's, which is its confidence without a calibration
    // Empty when the chosen reading fits neither format.
    std::optional<std::string> format;
};

class RegionChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(RegionChoiceTest, ChoosesTheMostProbableReadingThatFits) {
    const ChoiceCase& c = GetParam();
    const StepProbabilities steps = HandMadeSteps(c.steps);
    const Decoding greedy = GreedyDecoding(steps);
    // The reading starts out as the greedy decoding, without alternatives or a format;
    // ChooseByRegion then rewrites it in place, also when the greedy text stays.
    Reading reading{greedy.text, greedy.probability, greedy.characterProbabilities, {}, {}};
    ChooseByRegion(Brazil(), steps, BeamAlternatives(steps, 8), Calibration{}, 5, reading);
    EXPECT_EQ(reading.text, c.text);
    EXPECT_NEAR(reading.confidence, c.probability, 1e-12);
    EXPECT_EQ(reading.regionFormat, c.format);
    // An assertion and not an expectation, as the next lines index the first alternative, which
    // has to be the chosen reading itself.
    ASSERT_FALSE(reading.alternatives.empty());
    EXPECT_EQ(reading.alternatives[0].text, reading.text);
    EXPECT_EQ(reading.alternatives[0].confidence, reading.confidence);
    // The chosen text can be shorter than the greedy one (ABC12347 becomes ABC1234), so the
    // confidences of the greedy characters cannot simply be kept.
    EXPECT_EQ(reading.characterConfidences.size(), reading.text.size());
}

// Seven characters at 0.9 each, about 0.478.
const double P7 = std::pow(0.9, 7);

// ABC1234 read clearly, then an eighth character (a sticker's mark, 0.55 over nothing 0.45): the
// most probable reading fits no format, the one without the mark does.
std::vector<Step> RegistrationAndMark() {
    return {{{'A', 0.9}}, {{'B', 0.9}}, {{'C', 0.9}}, {{'1', 0.9}},
            {{'2', 0.9}}, {{'3', 0.9}}, {{'4', 0.9}}, {{'7', 0.55}}};
}

// Taken together, the cases bound how much probability a fitting reading may give up. B for 8 at
// 0.3 / 0.6 = 0.5 of the greedy reading's probability still replaces it; at 0.01 / 0.9, about
// 0.011, it does not. A reading that fits nothing keeps its text but has its probability
// multiplied by UnfittingConfidenceFactor.
INSTANTIATE_TEST_SUITE_P(
    Brazil, RegionChoiceTest,
    testing::Values(
        ChoiceCase{"fits_as_read", Spelled("ABC1234"), "ABC1234", P7, "LLL-DDDD"},
        ChoiceCase{"mercosur_fits_as_read", Spelled("ABC1D23"), "ABC1D23", P7, "LLL D L DD"},
        // The second character is read as 8 (0.6) over B (0.3): only B fits a letter's place.
        ChoiceCase{"look_alike_replaced",
                   {{{'A', 0.9}},
                    {{'8', 0.6}, {'B', 0.3}},
                    {{'C', 0.9}},
                    {{'1', 0.9}},
                    {{'2', 0.9}},
                    {{'3', 0.9}},
                    {{'4', 0.9}}},
                   "ABC1234",
                   std::pow(0.9, 6) * 0.3,
                   "LLL-DDDD"},
        // 0 at a letter's place may be O, D or Q: the steps, not a fixed rule, choose D.
        ChoiceCase{"the_steps_choose_among_look_alikes",
                   {{{'A', 0.9}},
                    {{'B', 0.9}},
                    {{'0', 0.5}, {'D', 0.3}, {'O', 0.15}},
                    {{'1', 0.9}},
                    {{'2', 0.9}},
                    {{'3', 0.9}},
                    {{'4', 0.9}}},
                   "ABD1234",
                   std::pow(0.9, 6) * 0.3,
                   "LLL-DDDD"},
        // ABC1023 fits the old format as read; the Mercosur spelling ABC1O23 costs 0.3 / 0.6.
        ChoiceCase{"the_more_probable_of_two_formats",
                   {{{'A', 0.9}},
                    {{'B', 0.9}},
                    {{'C', 0.9}},
                    {{'1', 0.9}},
                    {{'0', 0.6}, {'O', 0.3}},
                    {{'2', 0.9}},
                    {{'3', 0.9}}},
                   "ABC1023",
                   std::pow(0.9, 6) * 0.6,
                   "LLL-DDDD"},
        // The most probable reading has an eighth character; the alternative without it fits.
        ChoiceCase{"an_alternative_fits", RegistrationAndMark(), "ABC1234", P7 * 0.45, "LLL-DDDD"},
        // The second character is read as 8 (0.9) over B (0.01): the fitting ABC1234 is far less
        // probable than the reading, which stays as it is (a plate the table does not cover).
        ChoiceCase{"an_improbable_spelling_does_not_replace",
                   {{{'A', 0.9}},
                    {{'8', 0.9}, {'B', 0.01}},
                    {{'C', 0.9}},
                    {{'1', 0.9}},
                    {{'2', 0.9}},
                    {{'3', 0.9}},
                    {{'4', 0.9}}},
                   "A8C1234",
                   P7* UnfittingConfidenceFactor,
                   std::nullopt},
        // Five characters fit no Brazilian format: kept, at a lowered confidence, without a format.
        ChoiceCase{"fits_none", Spelled("AB123"), "AB123",
                   std::pow(0.9, 5) * UnfittingConfidenceFactor, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(RegionChoice, PutsFittingReadingsBeforeTheOthers) {
    const StepProbabilities steps = HandMadeSteps(RegistrationAndMark());
    const RegionFormats brazil = Brazil();
    // Starts empty, without a greedy decoding: the result checked here comes from the steps and
    // the alternatives alone.
    Reading reading;
    ChooseByRegion(brazil, steps, BeamAlternatives(steps, 8), Calibration{}, 8, reading);
    ASSERT_EQ(reading.alternatives.size(), 8u);
    EXPECT_EQ(reading.alternatives[0].text, "ABC1234");
    // Fitting either format is enough, as it is for the choice itself.
    const auto fits = [&](const std::string& text) {
        return Fits(text, brazil.formats[0]) || Fits(text, brazil.formats[1]);
    };
    // Once an unfitting alternative has been seen, no fitting one may follow. Both flags are also
    // checked after the loop, since a list without unfitting readings, or without ABC12347, would
    // otherwise pass without testing anything.
    bool unfittingSeen = false, mostProbableSeen = false;
    for (const Alternative& alternative : reading.alternatives) {
        if (!fits(alternative.text)) unfittingSeen = true;
        EXPECT_FALSE(unfittingSeen && fits(alternative.text)) << alternative.text;
        if (alternative.text == "ABC12347") {
            mostProbableSeen = true;
            // About 0.478 * 0.55 = 0.263 before the factor, against 0.478 * 0.45 = 0.215 for
            // ABC1234. The factor lowers an unfitting alternative even when the chosen reading
            // fits.
            EXPECT_NEAR(alternative.confidence, P7 * 0.55 * UnfittingConfidenceFactor, 1e-12);
        }
    }
    EXPECT_TRUE(unfittingSeen);
    EXPECT_TRUE(mostProbableSeen);
}

// What the layer weighed, which its factors are fitted on: the most probable fitting and unfitting
// readings with their paths' probabilities; no fitting one when nothing fits.
TEST(RegionChoice, SaysWhatItWeighed) {
    const StepProbabilities withMark = HandMadeSteps(RegistrationAndMark());
    Reading reading;
    ChooseByRegion(Brazil(), withMark, BeamAlternatives(withMark, 8), Calibration{}, 5, reading);
    ASSERT_TRUE(reading.regionWeighing);
    ASSERT_TRUE(reading.regionWeighing->fitting);
    ASSERT_TRUE(reading.regionWeighing->unfitting);
    EXPECT_EQ(reading.regionWeighing->fitting->text, "ABC1234");
    EXPECT_NEAR(reading.regionWeighing->fitting->probability, P7 * 0.45, 1e-12);
    EXPECT_EQ(reading.regionWeighing->unfitting->text, "ABC12347");
    // The bare path probability: unlike the confidence of the same text in the alternatives, it is
    // not multiplied by UnfittingConfidenceFactor.
    EXPECT_NEAR(reading.regionWeighing->unfitting->probability, P7 * 0.55, 1e-12);

    // Five characters can fill neither format, each of which has seven positions.
    const StepProbabilities five = HandMadeSteps(Spelled("AB123"));
    Reading none;
    ChooseByRegion(Brazil(), five, BeamAlternatives(five, 8), Calibration{}, 5, none);
    ASSERT_TRUE(none.regionWeighing);
    EXPECT_FALSE(none.regionWeighing->fitting);
    ASSERT_TRUE(none.regionWeighing->unfitting);
    EXPECT_EQ(none.regionWeighing->unfitting->text, "AB123");
}

// The message is compared whole, so a change of wording in the parser has to be repeated in this
// table.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* message;
};

class RegionFileErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(RegionFileErrorTest, NamesTheFileTheLineAndWhatIsWrong) {
    const ErrorCase& c = GetParam();
    try {
        ParseRegionFormats(c.text, "regions/br.txt", "br");
        // Reached only if the parser accepts the text; an exception that is not a
        // std::runtime_error fails the test too.
        FAIL() << "no error for " << c.text;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RegionFileErrorTest,
    testing::Values(
        ErrorCase{"unknown_position", "# Brazil\nLLL-DDDD\nLLL D Q DD\n",
                  "regions/br.txt:3: 'Q' (column 7 of \"LLL D Q DD\") is neither a position (L a "
                  "letter, D a digit, X either) nor a separator (space, '-', '.')"},
        ErrorCase{"lower_case", "lll-dddd\n",
                  "regions/br.txt:1: 'l' (column 1 of \"lll-dddd\") is neither a position (L a "
                  "letter, D a digit, X either) nor a separator (space, '-', '.')"},
        ErrorCase{"separators_only", "LLL-DDDD\n - \n",
                  "regions/br.txt:2: \"-\" has no position (L, D or X)"},
        ErrorCase{"same_positions", "LLL-DDDD\n\nLLL DDDD # again\n",
                  "regions/br.txt:3: \"LLL DDDD\" has the same positions as \"LLL-DDDD\""},
        ErrorCase{"no_format", "# nothing yet\n\n",
                  "regions/br.txt: no format (every line is empty or a comment)"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(RegionFiles, TheShippedRegionsLoad) {
    for (const char* name : {"us", "eu", "br"}) {
        const std::filesystem::path path =
            std::filesystem::path(PLATE_REGIONS_DIR) / (std::string(name) + ".txt");
        const RegionFormats region = LoadRegionFormats(path);
        // A region takes its name from the file name without the extension.
        EXPECT_EQ(region.name, name);
        EXPECT_FALSE(region.formats.empty()) << path;
    }
    const RegionFormats brazil =
        LoadRegionFormats(std::filesystem::path(PLATE_REGIONS_DIR) / "br.txt");
    // Asserted before the formats are indexed; the shipped file must also list the old format
    // first.
    ASSERT_EQ(brazil.formats.size(), 2u);
    EXPECT_TRUE(Fits("ABC1234", brazil.formats[0]));
    EXPECT_TRUE(Fits("ABC1D23", brazil.formats[1]));
}

TEST(RegionFiles, AreFoundBesideTheModelOrByPath) {
    const std::filesystem::path tree = std::filesystem::path(testing::TempDir()) / "region_lookup";
    // The directory has a fixed name, so files left by an earlier run would otherwise show up in
    // the list of known regions below.
    std::filesystem::remove_all(tree);
    std::filesystem::create_directories(tree / "models");
    std::filesystem::create_directories(tree / "regions");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything looks it up.
    std::ofstream(tree / "regions" / "br.txt") << "LLL-DDDD\n";
    std::ofstream(tree / "regions" / "us.txt") << "LLL DDDD\n";
    // The model file is never created: only its path counts, and the regions directory is found
    // beside the model's own directory.
    const std::filesystem::path model = tree / "models" / "reader.onnx";
    // Canonical paths compare equal even if one is spelled with ".." or goes through a symbolic
    // link.
    EXPECT_EQ(std::filesystem::canonical(FindRegionFile("br", model)),
              std::filesystem::canonical(tree / "regions" / "br.txt"));
    // A path is returned as given, without a check that the file exists: this one was never
    // written.
    EXPECT_EQ(FindRegionFile("mine/fr.txt", model), "mine/fr.txt");
    try {
        FindRegionFile("xx", model);
        FAIL() << "no error for an unknown region";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("no region \"xx\""), std::string::npos) << message;
        // The names are expected in sorted order, which a directory listing alone does not
        // promise.
        EXPECT_NE(message.find("the regions there are br us"), std::string::npos) << message;
    }
    try {
        LoadRegionFormats(tree / "regions" / "missing.txt");
        FAIL() << "no error for a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("missing.txt: No such file"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace plate::reader
