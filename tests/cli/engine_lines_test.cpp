// The edge-density engine's lines under --localizer=density --read=no --no-timing are the lines
// the command printed before it read plates, timed them and added their confidence: byte for
// byte, once each plate's "confidence" is taken out. The expected lines were printed by the
// command as it was then, on the same pictures (tests/cli/engine_lines/), with the inputs'
// folder written as DIR.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

// The pictures of the expected lines, as the test writes them.
void WritePictures(const fs::path& dir) {
    const picture::RgbImage scene = MakeSampleScene();
    WriteBytes(dir / "sample.png", picture::EncodePng(scene));
    WriteBytes(dir / "big.png", picture::EncodePng(Enlarged(scene, 2, 3)));
    WriteBytes(dir / "sample.jpg", EncodeJpeg(scene, 90));
    WriteBytes(dir / "noise.bmp", picture::EncodeBmp(NoiseImage(200, 150, 7)));
    WriteBytes(dir / "black.png", picture::EncodePng(SolidImage(384, 288, 0, 0, 0)));
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string WithDir(std::string line, const std::string& dir) {
    for (std::size_t at; (at = line.find(dir)) != std::string::npos;)
        line.replace(at, dir.size(), "DIR");
    return line;
}

TEST(EngineLines, AreTheLinesOfBeforeButForTheConfidence) {
    TempDir dir;
    WritePictures(dir.path());
    const std::string d = dir.path().string();
    const std::vector<std::string> pictures = {d + "/sample.png", d + "/big.png", d + "/sample.jpg",
                                               d + "/noise.bmp", d + "/black.png"};
    const struct {
        std::vector<std::string> options;
        const char* expected;
    } runs[] = {
        {{}, "defaults.jsonl"},
        {{"--chain-min=5", "--plate-width=60", "--plates=1"}, "parameters.jsonl"},
        {{"--chain-min=abc"}, "unconverted.jsonl"},
    };
    for (const auto& run : runs) {
        std::vector<std::string> arguments = {"--localizer=density", "--read=no", "--no-timing"};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        const Outcome now = RunCliAsGiven(arguments);
        const std::vector<std::string> before =
            Lines(fs::path(PLATE_ENGINE_LINES_DIR) / run.expected);
        ASSERT_EQ(now.lines.size(), before.size()) << run.expected << "\n" << now.err;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Every plate of the engine has its confidence now; nothing else is new.
            const std::string plates = Field(now.lines[i], "plates");
            if (plates != "null" && plates != "[]")
                EXPECT_NE(plates.find("\"confidence\":"), std::string::npos) << plates;
            EXPECT_EQ(WithDir(WithoutConfidence(now.lines[i]), d), before[i])
                << run.expected << ", line " << i;
        }
    }
}

// The same on the first twelve photographs of the eu folder, by name, as a folder input gives
// them (the expected lines list them one by one, as the command then needed).
TEST(EngineLines, OfPhotographsAreTheLinesOfBefore) {
    const fs::path photos = PLATE_PHOTOS_DIR;
    if (!fs::is_directory(photos)) GTEST_SKIP() << "no photographs at " << photos;
    const std::vector<std::string> before =
        Lines(fs::path(PLATE_ENGINE_LINES_DIR) / "photographs.jsonl");
    const Outcome now =
        RunCliAsGiven({"--localizer=density", "--read=no", "--no-timing", photos.string()});
    ASSERT_GE(now.lines.size(), before.size()) << now.err;
    const std::string canonical = fs::canonical(photos).string();
    for (std::size_t i = 0; i < before.size(); ++i) {
        std::string line = WithoutConfidence(now.lines[i]);
        for (const std::string& folder : {canonical, photos.string()})
            for (std::size_t at; (at = line.find(folder)) != std::string::npos;)
                line.replace(at, folder.size(), "PHOTOS");
        EXPECT_EQ(line, before[i]) << "line " << i;
    }
}

// Writes the pictures where the expected lines are made (see the README beside them).
TEST(EngineLines, DISABLED_WritePictures) {
    const char* dir = std::getenv("PLATE_ENGINE_PICTURES");
    ASSERT_NE(dir, nullptr) << "PLATE_ENGINE_PICTURES names the folder";
    fs::create_directories(dir);
    WritePictures(dir);
}

}  // namespace
}  // namespace plate::cli
