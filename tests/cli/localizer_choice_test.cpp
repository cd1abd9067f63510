// plate-localize with --localizer and --plates: the edge-density line as before with "plates"
// added, and the character-row finder's plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "cli/common/localizer.h"
#include "cli_run.h"
#include "localize/character_row_localizer.h"
#include "picture/frame_scaler.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

// The line without its "plates" field: what the command printed before there was one.
std::string WithoutPlates(const std::string& line) {
    const std::size_t start = line.find(",\"plates\":");
    const std::size_t end = line.find(",\"error\":");
    if (start == std::string::npos || end == std::string::npos || end < start) return line;
    return line.substr(0, start) + line.substr(end);
}

// "[a,b,c,d]" and the like as numbers.
std::vector<long> Numbers(const std::string& text) {
    std::vector<long> numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '-' || std::isdigit(static_cast<unsigned char>(text[i]))) {
            std::size_t used = 0;
            numbers.push_back(std::stol(text.substr(i), &used));
            i += used;
        } else {
            ++i;
        }
    }
    return numbers;
}

class LocalizerChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(dir / "sample.png", picture::EncodePng(MakeSampleScene()));
        // Twice the size: the density windows' image pixels differ from the frame's.
        WriteBytes(dir / "big.png", picture::EncodePng(Enlarged(MakeSampleScene(), 2, 3)));
    }
    TempDir dir;
};

TEST_F(LocalizerChoice, DensityLineIsUnchangedButForPlatesBeforeError) {
    for (const char* name : {"sample.png", "big.png"}) {
        const std::string input = (dir / name).string();
        // The command line's default is the finder, not the engine.
        const Outcome byDefault = RunCliAsGiven({"--read=no", "--no-timing", input});
        const Outcome characters =
            RunCliAsGiven({"--localizer=characters", "--read=no", "--no-timing", input});
        ASSERT_EQ(byDefault.status, 0) << byDefault.err;
        EXPECT_EQ(byDefault.out, characters.out);
        const Outcome density = RunCli({"--localizer=density", input});
        ASSERT_EQ(density.status, 0) << density.err;
        const std::string line = WithoutConfidence(density.lines.at(0));
        // The fields in their old order, "plates" just before "error".
        const std::vector<std::string> order = {"input",  "size",          "best",
                                                "second", "frame_windows", "image_windows",
                                                "plates", "error",         "stopped_in"};
        std::size_t last = 0;
        for (const std::string& field : order) {
            const std::size_t at = line.find("\"" + field + "\":");
            ASSERT_NE(at, std::string::npos) << field;
            EXPECT_GT(at, last) << field;
            last = at;
        }
        EXPECT_EQ(WithoutPlates(line).find("plates"), std::string::npos);
        // The plates are the image windows, x1 and y1 one further, with the block scores.
        const std::vector<long> windows = Numbers(Field(line, "image_windows"));
        const std::vector<long> best = Numbers(Field(line, "best"));
        const std::vector<long> second = Numbers(Field(line, "second"));
        ASSERT_EQ(windows.size(), 8u);
        const std::vector<long> expected = {
            windows[0], windows[1], windows[2] + 1, windows[3] + 1, best[0],
            windows[4], windows[5], windows[6] + 1, windows[7] + 1, second[0]};
        EXPECT_EQ(Numbers(Field(line, "plates")), expected) << line;
    }
}

TEST_F(LocalizerChoice, PlatesOptionCutsTheList) {
    const Outcome one = RunCli({"--plates=1", (dir / "sample.png").string()});
    ASSERT_EQ(one.status, 0) << one.err;
    // A box and a whole score.
    EXPECT_EQ(Numbers(Field(WithoutConfidence(one.lines[0]), "plates")).size(), 5u);
}

TEST_F(LocalizerChoice, CharactersFindTheSamplePlateInEachPicturesPixels) {
    const Outcome run = RunCli({"--localizer=characters", "--plates=3",
                                (dir / "sample.png").string(), (dir / "big.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string& line = run.lines[i];
        EXPECT_EQ(Field(line, "best"), "null");
        EXPECT_EQ(Field(line, "image_windows"), "null");
        EXPECT_EQ(Field(line, "stopped_in"), "\"completed\"");
        const std::string field = Field(line, "plates");
        const auto count = std::count(field.begin(), field.end(), '{');
        EXPECT_GE(count, 1) << line;
        EXPECT_LE(count, 3) << line;
        const std::vector<long> plates = Numbers(field);
        // The best box holds the plate's centre (191.5, 196.5) in frame pixels, scaled by 1 x 1
        // and 2 x 3.
        const int sx = i ? 2 : 1, sy = i ? 3 : 1;
        EXPECT_LE(plates[0], 191.5 * sx);
        EXPECT_GT(plates[2], 191.5 * sx);
        EXPECT_LE(plates[1], 196.5 * sy);
        EXPECT_GT(plates[3], 196.5 * sy);
    }
}

TEST_F(LocalizerChoice, CharactersResultFramesThePlate) {
    const auto result = dir / "result.png";
    const Outcome run = RunCli({"--localizer=characters", "--plates=1", "--result", result.string(),
                                (dir / "big.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const picture::RgbImage image = picture::DecodePng(ReadBytes(result));
    const std::vector<long> box = Numbers(Field(run.lines[0], "plates"));
    // The picture at its own size; the best box framed in green just outside its pixels, which
    // keep their colours.
    ASSERT_EQ(image.width, 768);
    ASSERT_EQ(image.height, 864);
    const std::uint8_t* outside = image.at(int(box[0]) - 2, int(box[1]) - 2);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[1], 220);
    EXPECT_EQ(outside[2], 0);
    const picture::RgbImage big = picture::DecodePng(ReadBytes(dir / "big.png"));
    const int x = int(box[0] + box[2]) / 2, y = int(box[1] + box[3]) / 2;
    EXPECT_TRUE(std::equal(image.at(x, y), image.at(x, y) + 3, big.at(x, y)));
}

TEST_F(LocalizerChoice, UsageErrors) {
    const std::string input = (dir / "sample.png").string();
    EXPECT_EQ(RunCli({"--localizer=edges", input}).status, 2);
    EXPECT_EQ(RunCli({"--plates=0", input}).status, 2);
    EXPECT_EQ(RunCli({"--plates=x", input}).status, 2);
    const Outcome dump =
        RunCli({"--localizer=characters", "--dump-stages", (dir / "d").string(), input});
    EXPECT_EQ(dump.status, 2);
    EXPECT_NE(dump.err.find("--dump-stages"), std::string::npos);
}

// The finder on a frame fitted from a picture of width x height, as plate-localize runs it on a
// video's frames.
std::vector<Box> FindPlatesInFrame(const ColorFrame& frame, int width, int height, int maxPlates) {
    localize::CharacterRowLocalizer localizer(maxPlates);
    const localize::FrameParameters parameters;
    localize::Localization found;
    localizer.localizeFrame({frame, parameters, width, height}, found);
    return found.boxes();
}

// A video's frame is 384 x 288 whatever the video's size: the finder's boxes on it are given in
// the pixels of the picture the frame was fitted from.
TEST(FramePlates, BoxesScaleToThePictureTheFrameWasFittedFrom) {
    const ColorFrame frame = picture::ScaleToFrame(MakeSampleScene());
    const std::vector<Box> own = FindPlatesInFrame(frame, 384, 288, 2);
    ASSERT_FALSE(own.empty());
    EXPECT_LE(own[0].x0, 191);  // the sample plate's centre, (191.5, 196.5)
    EXPECT_GT(own[0].x1, 191);
    EXPECT_LE(own[0].y0, 196);
    EXPECT_GT(own[0].y1, 196);

    const std::vector<Box> twice = FindPlatesInFrame(frame, 768, 576, 2);
    ASSERT_EQ(twice.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(twice[i].x0, 2 * own[i].x0);
        EXPECT_EQ(twice[i].y0, 2 * own[i].y0);
        EXPECT_EQ(twice[i].x1, 2 * own[i].x1);
        EXPECT_EQ(twice[i].y1, 2 * own[i].y1);
        EXPECT_EQ(twice[i].score, own[i].score);
    }
    // No whole ratio: every box inside the picture and covering the picture pixels of the frame
    // pixels it framed.
    for (const auto& [width, height] : {std::pair{1001, 701}, {320, 240}, {1, 1}}) {
        const std::vector<Box> boxes = FindPlatesInFrame(frame, width, height, 2);
        ASSERT_EQ(boxes.size(), own.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            const Box& b = boxes[i];
            EXPECT_TRUE(0 <= b.x0 && b.x0 < b.x1 && b.x1 <= width) << width;
            EXPECT_TRUE(0 <= b.y0 && b.y0 < b.y1 && b.y1 <= height) << height;
            EXPECT_LE(b.x0 * 384.0, own[i].x0 * double(width));
            EXPECT_GE(b.x1 * 384.0, own[i].x1 * double(width));
            EXPECT_LE(b.y0 * 288.0, own[i].y0 * double(height));
            EXPECT_GE(b.y1 * 288.0, own[i].y1 * double(height));
        }
    }
}

}  // namespace
}  // namespace plate::cli
