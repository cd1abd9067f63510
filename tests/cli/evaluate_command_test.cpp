// plate-evaluate end to end on a folder the test makes: two annotated sample scenes, one with
// the annotation on the plate and one with it on the sky, then faulty annotations and the report.
#include "cli/evaluate/evaluate_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sample/sample_scene.h"
#include "cli_run.h"
#include "picture/png_codec.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

struct Evaluated {
    int status;
    std::vector<std::string> lines;
    std::string out, err;
};

Evaluated Evaluate(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    Evaluated e;
    e.status = RunEvaluateCommand(arguments, Console{out, err, false, 1});
    e.out = out.str();
    e.err = err.str();
    std::istringstream lines(e.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{")) e.lines.push_back(line);
    return e;
}

// The summary line of a folder, split at blanks.
std::vector<std::string> SummaryOf(const std::string& out, const std::string& folder) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(folder + " ")) continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;) fields.push_back(w);
        return fields;
    }
    return {};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

class EvaluateCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto png = picture::EncodePng(MakeSampleScene());
        WriteBytes(dir / "a.png", png);
        WriteBytes(dir / "b.png", png);
        // a: the sample's plate, bounds included from 148,186 to 235,207: 88 x 22 pixels.
        WriteText(dir / "a.txt", "a.png\t148\t186\t88\t22\tZE7421\n");
        // b: a "plate" in the sky, far from anything with characters.
        WriteText(dir / "b.txt", "b.png\t10\t5\t30\t10\tSKY\n");
    }
    TempDir dir;
};

TEST_F(EvaluateCommand, FiguresOfTwoPictures) {
    const Evaluated run = Evaluate({"--localizer=characters", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(Field(run.lines[0], "truth"), "[148,186,236,208]");
    EXPECT_EQ(Field(run.lines[0], "centre_hit"), "true");
    EXPECT_GE(std::stod(Field(run.lines[0], "iou")), 0.9);  // the sample's plate is crisp
    EXPECT_EQ(Field(run.lines[1], "truth"), "[10,5,40,15]");
    EXPECT_EQ(Field(run.lines[1], "centre_hit"), "false");
    EXPECT_EQ(Field(run.lines[1], "centre_hit_any"), "false");
    EXPECT_EQ(Field(run.lines[1], "iou"), "0.000");
    EXPECT_EQ(Field(run.lines[1], "error"), "null");
    // folder pictures errors centre-best centre-any2 IoU>=0.5 ...: one of two each.
    const auto summary = SummaryOf(run.out, dir.path().string());
    ASSERT_GE(summary.size(), 6u) << run.out;
    EXPECT_EQ(summary[1], "2");
    EXPECT_EQ(summary[2], "0");
    EXPECT_EQ(summary[3], "50.0%");
    EXPECT_EQ(summary[4], "50.0%");
    EXPECT_EQ(summary[5], "50.0%");
}

TEST_F(EvaluateCommand, FaultyAnnotationsAreReportedAndTheRestGoesOn) {
    WriteBytes(dir / "c.png", picture::EncodePng(MakeSampleScene()));
    WriteText(dir / "c.txt", "c.png\t148\tone\t88\t22\tZE7421\n");
    WriteBytes(dir / "d.png", picture::EncodePng(MakeSampleScene()));  // no d.txt
    const Evaluated run = Evaluate({"--localizer=characters", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(Field(run.lines[0], "centre_hit"), "true");
    EXPECT_EQ(Field(run.lines[2], "centre_hit"), "null");
    EXPECT_NE(Field(run.lines[2], "error").find("y is not a whole number"), std::string::npos);
    EXPECT_NE(Field(run.lines[3], "error").find("no annotation"), std::string::npos);
    EXPECT_NE(run.err.find("c.png"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("d.png"), std::string::npos) << run.err;
    const auto summary = SummaryOf(run.out, dir.path().string());
    ASSERT_GE(summary.size(), 4u) << run.out;
    EXPECT_EQ(summary[1], "2");  // judged
    EXPECT_EQ(summary[2], "2");  // errors
    EXPECT_EQ(summary[3], "50.0%");
}

TEST_F(EvaluateCommand, ReportPageWithThumbnailsMissesFirst) {
    TempDir out;
    const Evaluated run = Evaluate(
        {"--localizer=characters", "--report", (out / "report").string(), dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadText(out / "report" / "index.html");
    EXPECT_NE(page.find("50.0 %"), std::string::npos);  // the summary
    EXPECT_NE(page.find("Legend"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing from the network
    const std::size_t a = page.find("a.png"), b = page.find("b.png");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(b, a);  // the miss first
    for (const char* thumb : {"thumbs/0.png", "thumbs/1.png"}) {
        EXPECT_NE(page.find(thumb), std::string::npos) << thumb;
        EXPECT_FALSE(ReadBytes(out / "report" / thumb).empty()) << thumb;
    }
}

TEST_F(EvaluateCommand, DensityLocalizerGivesItsTwoWindows) {
    const Evaluated run = Evaluate({"--localizer=density", "--plates=5", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    // Two windows of 81 x 21 frame pixels, the size of a 384 x 288 picture.
    const std::string plates = Field(run.lines[0], "plates");
    EXPECT_EQ(std::count(plates.begin(), plates.end(), '{'), 2) << plates;
}

TEST(EvaluateUsage, Errors) {
    EXPECT_EQ(Evaluate({}).status, 2);
    EXPECT_EQ(Evaluate({"--localizer=edges", "x"}).status, 2);
    EXPECT_EQ(Evaluate({"--plates=0", "x"}).status, 2);
    EXPECT_EQ(Evaluate({"--jobs", "x", "y"}).status, 2);
    EXPECT_EQ(Evaluate({"--help"}).status, 0);
    const Evaluated missing = Evaluate({"/nonexistent-folder-of-pictures"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read folder"), std::string::npos);
}

}  // namespace
}  // namespace plate::cli
