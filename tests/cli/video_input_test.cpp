// Videos and streams on the command line: one line per frame, in order, with rising times; and
// no password of an address in any output.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "address_table.h"
#include "cli_run.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"
#include "test_video.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

constexpr int ClipFrames = 12;

class VideoInput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new TempDir;
        // Named as no picture or video is: it is recognised by its content.
        clip = (*folder / "clip.dat").string();
        whyNot = WriteTestVideo(clip, ClipFrames, 320, 240);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        if (!whyNot.empty()) GTEST_SKIP() << "no test video: " << whyNot;
    }

    static TempDir* folder;
    static std::string clip, whyNot;
};
TempDir* VideoInput::folder = nullptr;
std::string VideoInput::clip, VideoInput::whyNot;

struct FrameChoice {
    std::string name;
    std::vector<std::string> options;
    std::vector<int> frames;
};

class VideoFrames : public VideoInput, public ::testing::WithParamInterface<FrameChoice> {};

TEST_P(VideoFrames, OneLinePerFrameInOrderWithRisingTimes) {
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(clip);
    const Outcome run = RunCli(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<int>& frames = GetParam().frames;
    ASSERT_EQ(run.lines.size(), frames.size()) << run.out;
    double previous = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string& line = run.lines[i];
        EXPECT_EQ(Field(line, "input"), "\"" + clip + "\"");
        EXPECT_EQ(Field(line, "frame"), std::to_string(frames[i])) << line;
        const double time = std::stod(Field(line, "time"));
        EXPECT_GT(time, previous) << line;
        EXPECT_NEAR(time, frames[i] / 25.0, 1e-6) << line;  // 25 frames a second from 0
        previous = time;
        EXPECT_EQ(Field(line, "size"), "[320,240]");
        EXPECT_EQ(Field(line, "stopped_in"), "\"completed\"");
        EXPECT_NE(Field(line, "frame_windows"), "null");
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryAndMaxFrames, VideoFrames,
    ::testing::Values(FrameChoice{"all", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      FrameChoice{"every5", {"--every=5"}, {0, 5, 10}},
                      FrameChoice{"max4", {"--max-frames=4"}, {0, 1, 2, 3}},
                      FrameChoice{"every3max2", {"--every=3", "--max-frames=2"}, {0, 3}},
                      FrameChoice{"maxBeyondTheEndOneJob",
                                  {"--max-frames=99", "--jobs=1"},
                                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
    [](const ::testing::TestParamInfo<FrameChoice>& info) { return info.param.name; });

// The character-row finder on a video: the fitted frames, one line each, the plates in the
// video's pixels (the clip has no text, so there may be none), none of the engine's fields.
TEST_F(VideoInput, CharacterRowsOnEveryFrame) {
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
        const Outcome run = RunCli({"--localizer=characters", "--every=4", jobs, clip});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.lines.size(), 3u) << run.out;
        for (std::size_t i = 0; i < run.lines.size(); ++i) {
            const std::string& line = run.lines[i];
            EXPECT_EQ(Field(line, "frame"), std::to_string(4 * i)) << line;
            EXPECT_EQ(Field(line, "size"), "[320,240]");
            EXPECT_EQ(Field(line, "stopped_in"), "\"completed\"");
            EXPECT_EQ(Field(line, "frame_windows"), "null");
            EXPECT_EQ(Field(line, "plates").front(), '[') << line;
        }
    }
}

// The ball moves, so the frames differ; each line must be that frame's own run.
TEST_F(VideoInput, FramesAreNotAllAlike) {
    const Outcome run = RunCli({clip});
    ASSERT_EQ(run.lines.size(), std::size_t(ClipFrames));
    std::set<std::string> windows;
    for (const std::string& line : run.lines) windows.insert(Field(line, "frame_windows"));
    EXPECT_GT(windows.size(), 3u);
}

TEST_F(VideoInput, AVideoAmongPicturesKeepsItsPlace) {
    const std::string picture = (*folder / "scene.png").string();
    WriteBytes(picture, picture::EncodePng(MakeSampleScene()));
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
        const Outcome run = RunCli({jobs, picture, clip, picture, clip, "--max-frames=2"});
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.lines.size(), 6u) << run.out;
        const std::vector<std::string> expected = {"null", "0", "1", "null", "0", "1"};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const bool isPicture = expected[i] == "null";
            EXPECT_EQ(Field(run.lines[i], "input"), "\"" + (isPicture ? picture : clip) + "\"");
            if (isPicture) {
                EXPECT_EQ(run.lines[i].find("\"frame\""), std::string::npos);
            } else {
                EXPECT_EQ(Field(run.lines[i], "frame"), expected[i]);
            }
        }
    }
}

// Frames larger than a small file may hold are refused before they are decoded: one error line
// saying why, no frame, exit status 1.
TEST_F(VideoInput, FramesAboveThePixelLimitAreRefused) {
    const std::string large = (*folder / "large.avi").string();
    const std::string why = WriteTestVideo(large, 1, 3840, 2160);
    if (!why.empty()) GTEST_SKIP() << why;
    // Fewer bytes than one per 16 pixels, and more pixels than 1920 x 1080.
    ASSERT_LT(std::filesystem::file_size(large) * 16, 3840u * 2160);
    const Outcome run = RunCli({large});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 1u) << run.out;
    EXPECT_EQ(Field(run.lines[0], "frame"), "null");
    EXPECT_NE(Field(run.lines[0], "error").find("frames of 3840 x 2160 are larger than"),
              std::string::npos)
        << run.lines[0];
    EXPECT_NE(run.err.find("frames of 3840 x 2160"), std::string::npos) << run.err;
}

// A file cut in half ends with the frames before the cut and then an error line; exit status 1.
// The whole file is the control: every frame, no error.
TEST(VideoFiles, AFileCutShortEndsWithAnErrorLine) {
    TempDir folder;
    struct Format {
        const char *name, *encodeAndMux, *decoder;
    };
    const Format formats[] = {
        {"clip.mkv", "jpegenc ! matroskamux", "jpegdec"},
        {"clip.mp4", "x264enc ! mp4mux faststart=true", "avdec_h264"},
    };
    for (const auto& [name, encodeAndMux, decoder] : formats) {
        const std::filesystem::path whole = folder / name;
        const std::string why = HasElement(decoder)
                                    ? WriteTestVideo(whole, 50, 160, 120, encodeAndMux)
                                    : std::string("GStreamer has no ") + decoder;
        if (!why.empty()) {
            std::cout << "skipped " << name << ": " << why << "\n";
            continue;
        }
        const Outcome full = RunCli({whole.string()});
        EXPECT_EQ(full.status, 0) << name << full.err;
        EXPECT_EQ(full.lines.size(), 50u) << name;
        EXPECT_EQ(full.out.find("\"error\":\""), std::string::npos) << name;

        const std::filesystem::path cut = folder / (std::string("cut-") + name);
        const std::vector<std::uint8_t> bytes = ReadBytes(whole);
        WriteBytes(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        const Outcome run = RunCli({cut.string()});
        EXPECT_EQ(run.status, 1) << name;
        ASSERT_GE(run.lines.size(), 2u) << name << run.out;
        ASSERT_LT(run.lines.size(), 50u) << name;
        EXPECT_EQ(Field(run.lines.front(), "frame"), "0") << name;
        EXPECT_EQ(Field(run.lines.back(), "frame"), "null") << name;
        EXPECT_NE(Field(run.lines.back(), "error").find("the file is cut short"), std::string::npos)
            << name << run.lines.back();
        EXPECT_NE(run.err.find("the file is cut short"), std::string::npos) << name << run.err;
    }
}

// A stream that cannot be reached gives one error line, at once, and its password shows nowhere.
TEST(StreamAddress, PasswordNeverShowsAndFailureIsAnErrorLine) {
    const std::string port = std::to_string(video::testing::RefusingPort());
    const std::string secret = "Pw5ecr3t";
    const std::vector<std::pair<std::string, std::string>> addresses = {
        {"rtsp://viewer:" + secret + "@127.0.0.1:" + port + "/live",
         "rtsp://viewer:***@127.0.0.1:" + port + "/live"},
        {"http://viewer:" + secret + "@127.0.0.1:" + port + "/cam.mjpg",
         "http://viewer:***@127.0.0.1:" + port + "/cam.mjpg"},
        // A password holding '/' and '@' unencoded is masked whole.
        {"rtsp://viewer:" + secret + "/@x@127.0.0.1:" + port + "/live",
         "rtsp://viewer:***@127.0.0.1:" + port + "/live"},
    };
    for (const auto& [address, shown] : addresses) {
        const Outcome run = RunCli({"--max-frames=3", address});
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.lines.size(), 1u) << run.out;
        EXPECT_EQ(Field(run.lines[0], "input"), "\"" + shown + "\"");
        EXPECT_EQ(Field(run.lines[0], "frame"), "null");
        EXPECT_NE(Field(run.lines[0], "error"), "null");
        EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace plate::cli
