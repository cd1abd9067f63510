// Judging boxes against annotations, the summary figures, and reading annotations.
#include "cli/evaluate/evaluation.h"

#include <gtest/gtest.h>

#include "cli/evaluate/annotation.h"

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
    const FolderSummary s = Summarize("f", pictures);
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
    PictureEvaluation failed;
    failed.input = "b.jpg";
    failed.error = "no annotation b.txt";
    EXPECT_EQ(EvaluationJson(failed),
              "{\"input\":\"b.jpg\",\"plates\":null,\"truth\":null,\"centre_hit\":null,"
              "\"centre_hit_any\":null,\"iou\":null,\"ms\":null,\"cpu_ms\":null,"
              "\"error\":\"no annotation b.txt\"}");
}

TEST(ParseAnnotation, TheLineAndItsFaults) {
    const Annotation a = ParseAnnotation("eu1.jpg\t396\t340\t203\t46\tM5XSX\r\n");
    EXPECT_EQ(a.image, "eu1.jpg");
    EXPECT_EQ(a.x, 396);
    EXPECT_EQ(a.y, 340);
    EXPECT_EQ(a.width, 203);
    EXPECT_EQ(a.height, 46);
    EXPECT_EQ(a.text, "M5XSX");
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
