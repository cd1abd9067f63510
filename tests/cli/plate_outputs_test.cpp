// plate-localize's inputs and outputs around the plates: folders, crops, result images in the
// format of their names, videos' per-frame outputs, the reading fields, the parameter messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_run.h"
#include "picture/image_file.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"
#include "test_video.h"
#include "tiny_model.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

// The finder's lines without reading or timing: what stays the same from run to run.
const std::vector<std::string> Plain = {"--read=no", "--no-timing"};

// The options are taken by value, so Plain stays unchanged for the next case; the additions go to
// the end, which keeps picture paths behind the options.
std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// The first bytes of each format's files.
std::string Magic(const fs::path& file) {
    // Each test checks the length before it indexes, so an empty or cut-off file gives "other" and
    // not a read past the end.
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    if (bytes.size() >= 4 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') return "png";
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return "jpeg";
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "bmp";
    return "other";
}

// The size comes from fileWidth and fileHeight, the picture's size as stored: 1152 x 864 for the
// scene enlarged three times from 384 x 288.
std::pair<int, int> SizeOf(const fs::path& file) {
    const picture::DecodedImage image = picture::ReadImageFile(file, false);
    return {image.fileWidth, image.fileHeight};
}

// Every file under the folder, by its path relative to it, in name order.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> files;
    // A folder that was never made counts as empty; the iterator below would throw on it.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(files.begin(), files.end());
    return files;
}

// The fields stay as the JSON text has them, quotes included, which is why the expected paths
// below carry quotes of their own.
std::vector<std::string> Inputs(const Outcome& run) {
    std::vector<std::string> inputs;
    for (const std::string& line : run.lines) inputs.push_back(Field(line, "input"));
    return inputs;
}

// The photos folder holds two pictures at its top, a text file, an empty subfolder and a picture
// one level down with its extension in capitals. The enlarged scene lies outside it, so runs over
// the folder do not pick it up.
class PlateOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = MakeSampleScene();
        fs::create_directories(dir / "photos" / "sub");
        fs::create_directories(dir / "photos" / "none");
        WriteBytes(dir / "photos" / "b.png", picture::EncodePng(scene));
        WriteBytes(dir / "photos" / "a.jpg", EncodeJpeg(scene, 92));
        WriteBytes(dir / "photos" / "notes.txt", {'h', 'i'});  // not a picture's name: left out
        WriteBytes(dir / "photos" / "sub" / "c.PNG", picture::EncodePng(Enlarged(scene, 2, 2)));
        big = (dir / "big.png").string();
        WriteBytes(big, picture::EncodePng(Enlarged(scene, 3, 3)));
    }
    picture::RgbImage scene;
    TempDir dir;
    std::string big;
};

// Each case runs the program once and hands the outcome to its own check. The checks capture by
// reference, so the paths they use are declared before the table and outlive it.
TEST_F(PlateOutputs, InputsAndOutputs) {
    const std::string photos = (dir / "photos").string();
    const std::string out = (dir / "out").string();
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        int status;
        std::function<void(const Outcome&)> check;
    };
    const Case cases[] = {
        {"folder in name order", With(Plain, {photos}), 0,
         [&](const Outcome& run) {
             EXPECT_EQ(Inputs(run), (std::vector<std::string>{"\"" + photos + "/a.jpg\"",
                                                              "\"" + photos + "/b.png\""}));
         }},
        {"recursive folder", With(Plain, {"--recursive", photos}), 0,
         [&](const Outcome& run) {
             // Only --recursive reaches sub/c.PNG, and its capital extension still counts as a
             // picture's.
             EXPECT_EQ(Inputs(run), (std::vector<std::string>{"\"" + photos + "/a.jpg\"",
                                                              "\"" + photos + "/b.png\"",
                                                              "\"" + photos + "/sub/c.PNG\""}));
         }},
        {"empty folder", With(Plain, {(dir / "photos" / "none").string()}), 2,
         [&](const Outcome& run) { EXPECT_NE(run.err.find("no picture"), std::string::npos); }},
        {"crops at the picture's resolution", With(Plain, {"--crops=" + out + "/crops", big}), 0,
         [&](const Outcome& run) {
             const std::string plates = Field(run.lines.at(0), "plates");
             // Each plate is one JSON object, so with reading off the opening braces count the
             // plates; two braces mean that big-1.png and big-2.png are expected.
             const std::size_t count = std::count(plates.begin(), plates.end(), '{');
             // A failed ASSERT returns from this lambda only, so the remaining cases still run.
             ASSERT_GE(count, 1u);
             std::vector<std::string> expected;
             for (std::size_t i = 1; i <= count; ++i)
                 expected.push_back("big-" + std::to_string(i) + ".png");
             EXPECT_EQ(FilesIn(out + "/crops"), expected);
             // The best box of the sample's plate, three times its size.
             const auto [w, h] = SizeOf(out + "/crops/big-1.png");
             // The crop must be wider than 180 and taller than 36 pixels, sizes in the enlarged
             // picture's pixels and not in those of the 384 x 288 frame.
             EXPECT_GT(w, 3 * 60);
             EXPECT_GT(h, 3 * 12);
         }},
        {"result PNG", With(Plain, {"--result=" + out + "/r.png", big}), 0,
         [&](const Outcome&) {
             EXPECT_EQ(Magic(out + "/r.png"), "png");
             EXPECT_EQ(SizeOf(out + "/r.png"), std::pair(1152, 864));
         }},
        {"result JPEG", With(Plain, {"--result=" + out + "/r.JPG", big}), 0,
         [&](const Outcome&) {
             EXPECT_EQ(Magic(out + "/r.JPG"), "jpeg");
             EXPECT_EQ(SizeOf(out + "/r.JPG"), std::pair(1152, 864));
         }},
        {"result BMP", With(Plain, {"--result=" + out + "/r.bmp", big}), 0,
         [&](const Outcome&) {
             EXPECT_EQ(Magic(out + "/r.bmp"), "bmp");
             EXPECT_EQ(SizeOf(out + "/r.bmp"), std::pair(1152, 864));
         }},
        {"result folder", With(Plain, {"--result=" + out + "/", photos}), 0,
         [&](const Outcome&) {
             // In a folder, results are PNG whatever the input's format: a.jpg gives a.png.
             // Without --recursive the picture in sub gets none.
             EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"a.png", "b.png"}));
         }},
        {"density result stays the frame's BMP",
         With(Plain, {"--localizer=density", "--result=" + out + "/r.jpg", big}), 0,
         [&](const Outcome&) {
             // Here the name does not choose the format: r.jpg holds BMP data at the frame's 384 x
             // 288, although the input is 1152 x 864.
             EXPECT_EQ(Magic(out + "/r.jpg"), "bmp");
             EXPECT_EQ(SizeOf(out + "/r.jpg"), std::pair(384, 288));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder starts empty for every case, since some checks compare its whole content and
        // a file left by an earlier case would fail them.
        fs::remove_all(out);
        fs::create_directories(out);
        const Outcome run = RunCliAsGiven(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        c.check(run);
    }
}

// A video's outputs: one result and the crops per processed frame, or a usage error when the
// result would be one file; the finder reads each frame at the video's own size, so that its
// boxes are the picture's own.
TEST_F(PlateOutputs, VideoFramesHaveTheirOwnOutputs) {
    const fs::path clip = dir / "clip.avi";
    // An empty string means that the clip was written; otherwise it is the reason, and the test is
    // skipped, not failed.
    const std::string whyNot = WritePictureVideo(clip, big, 3);
    if (!whyNot.empty()) GTEST_SKIP() << "no test video: " << whyNot;
    const std::string out = (dir / "out").string();

    // The same picture run by itself gives the plates that each of the three frames is compared
    // with.
    const Outcome picture = RunCliAsGiven(With(Plain, {big}));
    // The crops folder lies inside the result folder, so one listing of the latter covers both
    // kinds of output, with the crops under "crops/".
    const Outcome video = RunCliAsGiven(
        With(Plain, {"--result=" + out + "/", "--crops=" + out + "/crops", clip.string()}));
    ASSERT_EQ(video.status, 0) << video.err;
    ASSERT_EQ(video.lines.size(), 3u);
    std::vector<std::string> expected;
    for (int frame = 0; frame < 3; ++frame) {
        const std::string line = video.lines[frame];
        EXPECT_EQ(Field(line, "size"), "[1152,864]");
        EXPECT_EQ(Field(line, "plates"), Field(picture.lines.at(0), "plates"));
        // Frames are numbered from 0 in six digits. Five fixed zeros and one digit are enough for
        // frames 0 to 2; a clip of more than ten frames would need real padding here.
        const std::string name = "clip-frame00000" + std::to_string(frame);
        const std::string plates = Field(line, "plates");
        for (std::size_t i = 1; i <= std::size_t(std::count(plates.begin(), plates.end(), '{'));
             ++i)
            expected.push_back("crops/" + name + "-" + std::to_string(i) + ".png");
        expected.push_back(name + ".png");
    }
    // The loop adds each frame's crops and then its result, while FilesIn sorts by path, so this
    // list needs the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(out), expected);
    EXPECT_EQ(SizeOf(out + "/clip-frame000002.png"), std::pair(1152, 864));

    // With the folder gone, the last check can show that the refused run did not create it, not
    // even as the parent of r.png.
    fs::remove_all(out);
    const Outcome oneFile =
        RunCliAsGiven(With(Plain, {"--result=" + out + "/r.png", clip.string()}));
    EXPECT_EQ(oneFile.status, 2);
    EXPECT_TRUE(oneFile.lines.empty());
    EXPECT_NE(oneFile.err.find("--result: a video's frames need a folder"), std::string::npos)
        << oneFile.err;
    EXPECT_FALSE(fs::exists(out));
}

class PlateReading : public PlateOutputs {
  protected:
    void SetUp() override {
        // The base fixture's SetUp is hidden by this override and must be called, or the scene and
        // the big picture would be missing.
        PlateOutputs::SetUp();
        model = (dir / "tiny.onnx").string();
        reader::test::WriteOnnx(reader::test::BrightReadsA(), model);
    }
    std::string model;
};

// The line without the plates' reading fields: what --read=no prints.
std::string WithoutReading(std::string line) {
    // Each turn cuts one plate's reading fields, from the comma before "text" up to the comma or
    // brace after region_format's value, which stays. So
    // {"score":5,"text":"AA","region_format":null} becomes {"score":5}. This relies on
    // region_format coming last of these fields, with no comma or brace in its value.
    for (std::size_t at; (at = line.find(",\"text\":")) != std::string::npos;) {
        const std::size_t end = line.find(",\"region_format\":", at);
        // Starting one past the match skips the comma that opens the region_format field itself;
        // otherwise the search would stop there and leave that field in the line.
        const std::size_t close = line.find_first_of(",}", end + 1);
        line.erase(at, close - at);
    }
    return line;
}

TEST_F(PlateReading, EveryPlateIsReadAndReadNoLeavesItOut) {
    // Both localizers must keep the same rule: apart from the reading fields, a line is identical
    // with and without reading, boxes and scores included.
    for (const char* localizer : {"--localizer=characters", "--localizer=density"}) {
        SCOPED_TRACE(localizer);
        const Outcome read = RunCliAsGiven({localizer, "--model=" + model, "--no-timing", big});
        const Outcome unread = RunCliAsGiven({localizer, "--read=no", "--no-timing", big});
        ASSERT_EQ(read.status, 0) << read.err;
        ASSERT_EQ(read.lines.size(), 1u);
        const std::string plates = Field(read.lines[0], "plates");
        const std::size_t count = std::count(plates.begin(), plates.end(), '{');
        for (const char* field : {"\"text\":", "\"text_confidence\":", "\"alternatives\":[",
                                  "\"region_format\":null"}) {
            std::size_t seen = 0;
            for (std::size_t at = plates.find(field); at != std::string::npos;
                 at = plates.find(field, at + 1))
                ++seen;
            EXPECT_GE(seen, 1u) << field << " in " << plates;
        }
        EXPECT_GE(count, 1u);
        EXPECT_EQ(WithoutReading(read.lines[0]), unread.lines.at(0));
        EXPECT_EQ(unread.lines[0].find("\"text\""), std::string::npos);
    }
}

// A crop read whole, in a region whose one format it fits; a missing model is one usage error.
TEST_F(PlateReading, AsPlateRegionAndMissingModel) {
    // Dark, but for two bright bars: "AA" to the tiny model, read whole.
    picture::RgbImage crop(256, 64);
    // The bars cover x 32 to 63 and 128 to 191 over the full height. All three channels get the
    // same value, 200 in a bar and 30 elsewhere, so the crop is gray.
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x)
            std::fill_n(crop.at(x, y), 3, (x >= 32 && x < 64) || (x >= 128 && x < 192) ? 200 : 30);
    WriteBytes(dir / "crop.png", picture::EncodePng(crop));
    // The unnamed stream closes at the end of this statement, so the format file is complete
    // before the program reads it.
    std::ofstream(dir / "two.txt") << "LL\n";
    const Outcome run =
        RunCliAsGiven({"--model=" + model, "--as-plate", "--region=" + (dir / "two.txt").string(),
                       "--no-timing", (dir / "crop.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string plates = Field(run.lines.at(0), "plates");
    // rfind with position 0 can match only at the start, so this is a prefix test. The box is the
    // whole 256 x 64 crop, and its score is 0.
    EXPECT_EQ(plates.rfind("[{\"box\":[0,0,256,64],\"score\":0,\"text\":\"AA\",", 0), 0u) << plates;
    EXPECT_NE(plates.find("\"region_format\":\"LL\"}]"), std::string::npos) << plates;

    const std::string gone = (dir / "gone.onnx").string();
    const Outcome missing = RunCliAsGiven({"--model=" + gone, big});
    // A missing model is a usage error, status 2, found before any picture gets a line; a picture
    // whose run fails gives status 1, as in ParameterMessagesNameTheirOption.
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_EQ(missing.err.rfind(
                  "plate-localize: cannot load the reader model " + gone + ": no such file\n", 0),
              0u)
        << missing.err;
    // Without reading, no model is needed.
    EXPECT_EQ(RunCliAsGiven({"--model=" + gone, "--read=no", big}).status, 0);
}

// A text that does not convert names its option; one that no stage needs is never converted.
TEST_F(PlateOutputs, ParameterMessagesNameTheirOption) {
    const Outcome run = RunCli({"--chain-min=abc", big});
    EXPECT_EQ(run.status, 1);
    // The message names the picture, the option, the text as typed and the stage that stopped, so
    // a user with many inputs and options can find the one at fault.
    EXPECT_EQ(run.err, "plate-localize: " + big +
                           ": --chain-min: 'abc' is not a valid integer value (run stopped in "
                           "chain_filter)\n");
    // The finder needs none of them.
    EXPECT_EQ(RunCliAsGiven(With(Plain, {"--chain-min=abc", big})).status, 0);
}

// "ms" ends each line unless --no-timing.
TEST_F(PlateOutputs, TimingEndsTheLine) {
    const Outcome run = RunCliAsGiven({"--read=no", big});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& line = run.lines.at(0);
    // The position is checked before it is used: substr would throw if the field were missing.
    const std::size_t at = line.find(",\"ms\":");
    ASSERT_NE(at, std::string::npos) << line;
    // Cutting the line at the "ms" field and closing the brace again must give exactly the untimed
    // line, which also proves that the field comes last.
    EXPECT_EQ(line.substr(0, at) + "}", RunCliAsGiven(With(Plain, {big})).lines.at(0));
    // The key with its comma, quotes and colon is six characters long, so the number starts at +
    // 6; stod stops by itself at the closing brace.
    EXPECT_GT(std::stod(line.substr(at + 6)), 0.0);
}

}  // namespace
}  // namespace plate::cli
