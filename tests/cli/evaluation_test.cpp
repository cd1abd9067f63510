// Judging boxes against annotations, the summary figures, and reading annotations.
#include "cli/evaluate/evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/evaluate/annotation.h"
#include "cli/evaluate/calibration_plot.h"
#include "cli/evaluate/subset.h"
#include "cli/evaluate/threshold_plot.h"

namespace plate::cli {
namespace {

struct OverlapCase {
    const char* name;
    Box box;
    bool centreInside;
    double iou;
};

class AgainstTruth : public ::testing::TestWithParam<OverlapCase> {};

// The plate [10, 30) x [20, 40): centre (20, 30), 400 pixels.
TEST_P(AgainstTruth, CentreAndIou) {
    const Box truth{10, 20, 30, 40};
    const OverlapCase& c = GetParam();
    EXPECT_EQ(CentreInside(truth, c.box), c.centreInside);
    EXPECT_NEAR(IntersectionOverUnion(truth, c.box), c.iou, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    HandComputed, AgainstTruth,
    ::testing::Values(OverlapCase{"same", {10, 20, 30, 40, 1}, true, 1.0},
                      // Right half: 200 in common, 600 in all.
                      OverlapCase{"right_half", {20, 20, 40, 40, 1}, true, 200.0 / 600.0},
                      // The centre column x = 20 is the box's first: inside.
                      OverlapCase{"centre_on_left_edge", {20, 30, 21, 31, 1}, true, 1.0 / 400.0},
                      // x1 is exclusive: a box ending at x = 20 does not hold the centre.
                      OverlapCase{"centre_on_right_edge", {0, 0, 20, 40, 1}, false, 200.0 / 1000.0},
                      OverlapCase{"touching", {30, 20, 50, 40, 1}, false, 0.0},
                      OverlapCase{"far", {100, 100, 120, 110, 1}, false, 0.0},
                      // A box twice as high around the plate: 400 of 800.
                      OverlapCase{"taller", {10, 10, 30, 50, 1}, true, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Judge, BestBoxAndAnyBox) {
    PictureEvaluation e;
    e.truth = Box{10, 20, 30, 40};
    e.plates = {{100, 100, 120, 110, 9}, {10, 10, 30, 50, 5}};
    Judge(e);
    EXPECT_FALSE(e.centreHit);
    EXPECT_TRUE(e.centreHitAny);
    EXPECT_EQ(e.iou, 0.0);
    e.plates.clear();
    Judge(e);
    EXPECT_FALSE(e.centreHitAny);
}

TEST(Summarize, PercentagesMedianAndNearestRankPercentile) {
    std::vector<PictureEvaluation> pictures(21);
    for (int i = 0; i < 20; ++i) {
        pictures[i].milliseconds = 20 - i;  // 20, 19, ..., 1
        pictures[i].cpuMilliseconds = 1;
        pictures[i].centreHit = i < 15;
        pictures[i].centreHitAny = i < 18;
        pictures[i].iou = i < 10 ? 0.5 : 0.49;
    }
    pictures[20].error = "no annotation";
    pictures[20].milliseconds = 1000;  // not judged: its time does not count
    const FolderSummary s = Summarize("f", localize::Method::CharacterRows, pictures);
    EXPECT_EQ(s.pictures, 20);
    EXPECT_EQ(s.errors, 1);
    EXPECT_EQ(s.centreHits, 15);
    EXPECT_EQ(s.anyHits, 18);
    EXPECT_EQ(s.iouHits, 10);
    EXPECT_EQ(s.medianMs, 10.5);  // between the 10th and 11th of 1..20
    EXPECT_EQ(s.p95Ms, 19);       // rank ceil(0.95 * 20) = 19
    EXPECT_EQ(s.medianCpuMs, 1);
    EXPECT_EQ(Percent(15, 20), 75.0);
    const std::string table = SummaryTable({s}, 2);
    EXPECT_NE(table.find("75.0%"), std::string::npos) << table;
    EXPECT_NE(table.find("90.0%"), std::string::npos) << table;
    EXPECT_NE(table.find("50.0%"), std::string::npos) << table;
}

// Every figure of every row starts where the header's column does, however long a folder's name.
TEST(SummaryTable, ColumnsFitTheLongestFolderName) {
    FolderSummary shortName, longName, wide;
    shortName.folder = "eu";
    longName.folder = "/a/very/long/path/to/a/folder/of/annotated/photographs/plates-us-dev";
    wide.folder = "pl\xc3\xa1tes-\xc3\xa9u";  // two characters of two bytes each
    shortName.pictures = longName.pictures = wide.pictures = 108;
    std::istringstream table(SummaryTable({shortName, longName, wide}, 2));
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    // The end of "pictures" in the header, in characters; each row's count ends there too.
    const auto characters = [](const std::string& text, std::size_t bytes) {
        return std::count_if(text.begin(), text.begin() + std::ptrdiff_t(bytes),
                             [](char c) { return (c & 0xC0) != 0x80; });
    };
    const std::size_t header = lines[0].find("pictures") + 8;
    EXPECT_EQ(header, longName.folder.size() + 9) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t end = lines[i].find(" 108 ") + 4;
        EXPECT_EQ(characters(lines[i], end), std::ptrdiff_t(header)) << lines[i];
    }
}

// The split every training program uses: FNV-1a of the file name alone, 0 modulo 4.
TEST(Subset, FnvHashOfTheFileName) {
    EXPECT_EQ(Fnv1a32(""), 2166136261u);
    EXPECT_EQ(Fnv1a32("a"), 0xe40c292cu);  // published test vectors of FNV-1a, 32 bits
    EXPECT_EQ(Fnv1a32("foobar"), 0xbf9cf968u);
    EXPECT_TRUE(InValidationQuarter("photos/eu11.jpg"));  // as training/plate_train/split.py
    EXPECT_TRUE(InValidationQuarter("eu4.jpg"));
    EXPECT_FALSE(InValidationQuarter("eu4.txt"));  // the extension is part of the name
    EXPECT_FALSE(InValidationQuarter("eu1.jpg"));
    EXPECT_FALSE(InValidationQuarter("eu11.jpg/x/eu1.jpg"));  // the folders are not
    EXPECT_TRUE(InSubset("eu1.jpg", Subset::Training));
    EXPECT_FALSE(InSubset("eu11.jpg", Subset::Training));
    EXPECT_TRUE(InSubset("eu11.jpg", Subset::All));
    EXPECT_FALSE(SubsetOfName("valid"));
}

// Thresholds on the best box's value: what each keeps, and the hit rate of what it keeps.
TEST(ThresholdCurve, SharesAtEachDistinctValue) {
    const std::vector<ThresholdSample> samples = {
        {3.0, true}, {1.0, false}, {2.0, true}, {2.0, false}, {std::nullopt, false}};
    const std::vector<ThresholdPoint> curve = ThresholdCurve(samples);
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_EQ(curve[0].threshold, 1.0);
    EXPECT_DOUBLE_EQ(curve[0].kept, 4 / 5.0);  // the picture without a box is never kept
    EXPECT_DOUBLE_EQ(curve[0].hitRateOfKept, 2 / 4.0);
    EXPECT_DOUBLE_EQ(curve[0].hitsOfAll, 2 / 5.0);
    EXPECT_EQ(curve[1].threshold, 2.0);
    EXPECT_DOUBLE_EQ(curve[1].kept, 3 / 5.0);
    EXPECT_DOUBLE_EQ(curve[1].hitRateOfKept, 2 / 3.0);
    EXPECT_EQ(curve[2].threshold, 3.0);
    EXPECT_DOUBLE_EQ(curve[2].hitRateOfKept, 1.0);
    EXPECT_DOUBLE_EQ(curve[2].hitsOfAll, 1 / 5.0);
    const std::string svg = ThresholdPlotSvg(samples, 1, 3, "score", "a <b> & c");
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("a &lt;b&gt; &amp; c"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n'), 0);  // one element, inline
    EXPECT_NE(ThresholdPlotSvg({}, 0, 1, "score", "none").find("no picture with a box"),
              std::string::npos);
}

// Every box of the judged pictures counts in the bin of its confidence, the second boxes too;
// the edges of a bin belong to the bin above (1 to the last).
TEST(Calibration, BinsOfTheBoxesConfidences) {
    PictureEvaluation hit, miss, failed;
    hit.truth = miss.truth = Box{10, 10, 30, 20};
    hit.plates = {{8, 8, 32, 22, 4.0}, {50, 50, 60, 60, 0.5}};
    hit.confidences = {1.0, 0.1};
    miss.plates = {{50, 50, 60, 60, 2.0}};
    miss.confidences = {0.95};
    failed.error = "unreadable";
    failed.plates = hit.plates;
    failed.confidences = hit.confidences;
    const FolderSummary s = Summarize("f", localize::Method::CharacterRows, {hit, miss, failed});
    ASSERT_EQ(s.calibration.size(), std::size_t(CalibrationBins));
    EXPECT_EQ(s.calibration[1].boxes, 1);  // 0.1
    EXPECT_EQ(s.calibration[1].hits, 0);
    EXPECT_EQ(s.calibration[9].boxes, 2);  // 1.0 and 0.95
    EXPECT_EQ(s.calibration[9].hits, 1);
    EXPECT_DOUBLE_EQ(*s.calibration[9].meanConfidence(), 0.975);
    EXPECT_DOUBLE_EQ(*s.calibration[9].hitRate(), 0.5);
    EXPECT_FALSE(s.calibration[5].hitRate());
    const std::string json = SummaryJson(s);
    EXPECT_NE(json.find(",\"calibration\":[{\"from\":0.0,\"to\":0.1,\"boxes\":0,\"hits\":0,"
                        "\"mean_confidence\":null,\"hit_rate\":null},{\"from\":0.1,\"to\":0.2,"
                        "\"boxes\":1,\"hits\":0,\"mean_confidence\":0.1000,\"hit_rate\":0.0000}"),
              std::string::npos)
        << json;
    EXPECT_TRUE(
        json.ends_with("\"boxes\":2,\"hits\":1,\"mean_confidence\":0.9750,"
                       "\"hit_rate\":0.5000}]}"))
        << json;

    const std::string svg = CalibrationPlotSvg(s.calibration, "a <b> & c");
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_TRUE(svg.ends_with("</svg>"));
    EXPECT_NE(svg.find("a &lt;b&gt; &amp; c"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n'), 0);  // one element, inline
    // A dot for each bin that has boxes, none for the empty ones.
    std::size_t dots = 0;
    for (std::size_t at = svg.find("<circle"); at != std::string::npos;
         at = svg.find("<circle", at + 1))
        ++dots;
    EXPECT_EQ(dots, 2u);
    EXPECT_NE(svg.find(">2</text>"), std::string::npos);  // the last bin's count
    EXPECT_NE(CalibrationPlotSvg(EmptyCalibration(), "none").find("no box"), std::string::npos);
}

TEST(ReadingJudgement, TruthTextAndEditDistance) {
    EXPECT_EQ(TruthText("ab-12 3"), "AB123");
    EXPECT_EQ(TruthText("M\xc3\x96 7"), "M7");  // a letter outside A-Z is left out
    EXPECT_EQ(TruthText(""), "");
    struct Case {
        const char *a, *b;
        int distance;
    };
    for (const Case& c : std::vector<Case>{{"ABC123", "ABC123", 0},
                                           {"ABC123", "ABC12", 1},    // one lost
                                           {"ABC123", "AB0123", 1},   // one replaced
                                           {"ABC123", "XABC123", 1},  // one added
                                           {"ABC123", "BAC123", 2},   // two swapped
                                           {"ABC", "", 3},
                                           {"", "", 0}}) {
        EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
    PictureEvaluation e;
    e.truthText = "ab 12";
    JudgeReading(e);  // no plate: nothing read
    ASSERT_TRUE(e.read);
    EXPECT_EQ(e.read->text, "");
    EXPECT_EQ(e.read->editDistance, 4);
    e.truthText = " - ";
    JudgeReading(e);  // nothing to read in the annotation: not judged
    EXPECT_FALSE(e.read);
}

TEST(EvaluationJson, JudgedAndFailedPictures) {
    PictureEvaluation e;
    e.input = "a.jpg";
    e.truth = Box{10, 20, 30, 40};
    e.plates = {{20, 20, 40, 40, 12.5}};
    e.milliseconds = 1.5;
    e.cpuMilliseconds = 1.25;
    Judge(e);
    EXPECT_EQ(EvaluationJson(e),
              "{\"input\":\"a.jpg\",\"plates\":[{\"box\":[20,20,40,40],\"score\":12.5}],"
              "\"truth\":[10,20,30,40],\"centre_hit\":true,\"centre_hit_any\":true,"
              "\"iou\":0.333,\"ms\":1.500,\"cpu_ms\":1.250,\"error\":null}");
    // Each box's confidence after its score, as plate-localize writes it.
    e.confidences = {0.75};
    EXPECT_NE(EvaluationJson(e).find("\"plates\":[{\"box\":[20,20,40,40],\"score\":12.5,"
                                     "\"confidence\":0.75}],\"truth\""),
              std::string::npos)
        << EvaluationJson(e);
    PictureEvaluation failed;
    failed.input = "b.jpg";
    failed.error = "no annotation b.txt";
    EXPECT_EQ(EvaluationJson(failed),
              "{\"input\":\"b.jpg\",\"plates\":null,\"truth\":null,\"centre_hit\":null,"
              "\"centre_hit_any\":null,\"iou\":null,\"ms\":null,\"cpu_ms\":null,"
              "\"error\":\"no annotation b.txt\"}");
}

TEST(ParseAnnotation, TheLineAndItsFaults) {
    // The line ending, CR LF here, must not become part of the text.
    const Annotation a = ParseAnnotation("eu1.jpg\t396\t340\t203\t46\tM5XSX\r\n");
    EXPECT_EQ(a.image, "eu1.jpg");
    EXPECT_EQ(a.x, 396);
    EXPECT_EQ(a.y, 340);
    EXPECT_EQ(a.width, 203);
    EXPECT_EQ(a.height, 46);
    EXPECT_EQ(a.text, "M5XSX");
    // In turn: an empty line, blanks in place of tabs, missing fields, a letter inside a number, a
    // width of zero and a negative x.
    const char* bad[] = {"",
                         "eu1.jpg 396 340 203 46 M5XSX",
                         "eu1.jpg\t396\t340\t203",
                         "eu1.jpg\t39x\t340\t203\t46\tM",
                         "eu1.jpg\t396\t340\t0\t46\tM",
                         "eu1.jpg\t-1\t340\t20\t46\tM"};
    for (const char* line : bad) EXPECT_THROW(ParseAnnotation(line), AnnotationError) << line;
}

}  // namespace
}  // namespace plate::cli
