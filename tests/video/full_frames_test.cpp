// Every frame at the video's own size from the same buffer as its 384 x 288 frame, which stays
// the same bit for bit; sources above 1920 x 1080 reduced by area averaging, aspect kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "run_pipeline.h"
#include "video/full_frame.h"
#include "video/video_reader.h"

namespace plate::video {
namespace {

TEST(FullFrame, SizeKeepsTheAspectWithin1920x1080) {
    const std::pair<std::pair<int, int>, std::pair<int, int>> cases[] = {
        {{320, 240}, {320, 240}},     {{1920, 1080}, {1920, 1080}}, {{1080, 1920}, {608, 1080}},
        {{3840, 2160}, {1920, 1080}}, {{4000, 3000}, {1440, 1080}}, {{65535, 1}, {1920, 1}},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(FullFrameSize(source.first, source.second), expected)
            << source.first << " x " << source.second;
}

TEST(FullFrame, AreaAveraging) {
    // 3840 x 2 to 1920 x 1: each pixel the mean of its 2 x 2 block, rounded to nearest.
    const int width = 3840, stride = width * 4 + 12;
    std::vector<std::uint8_t> rows(std::size_t(stride) * 2, 0xEE);  // padding never read
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                rows[y * stride + x * 4 + c] = std::uint8_t((x + 3 * y + c) % 256);
    FullFrame full;
    TakeFullFrame(rows.data(), stride, width, 2, full);
    ASSERT_EQ(full.width, 1920);
    ASSERT_EQ(full.height, 1);
    EXPECT_EQ(full.sourceWidth, 3840);
    for (int x = 0; x < 1920; ++x)
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int y = 0; y < 2; ++y)
                for (int dx = 0; dx < 2; ++dx) sum += rows[y * stride + (2 * x + dx) * 4 + c];
            ASSERT_EQ(full.pixels[x * 4 + c], (sum + 2) / 4) << x << " " << c;
        }

    // A factor that is no fraction of whole pixels keeps a flat picture flat.
    std::vector<std::uint8_t> flat(2000 * 1125 * 4, 77);
    TakeFullFrame(flat.data(), 2000 * 4, 2000, 1125, full);
    EXPECT_EQ(full.width, 1920);
    EXPECT_EQ(full.height, 1080);
    EXPECT_EQ(std::count(full.pixels.begin(), full.pixels.end(), 77),
              std::ptrdiff_t(full.pixels.size()));
}

TEST(FullFrame, GrayLevelsAveragedAndStretched) {
    // One byte a pixel: 3840 x 2 to 1920 x 1, each level the mean of its 2 x 2 block.
    std::vector<std::uint8_t> rows(3840 * 2);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::uint8_t(i * 7 % 256);
    FullFrame full;
    TakeFullFrame(rows.data(), 3840, 3840, 2, full, 1);
    ASSERT_EQ(full.channels, 1);
    ASSERT_EQ(full.pixels.size(), 1920u);
    for (int x = 0; x < 1920; ++x) {
        const int sum = rows[2 * x] + rows[2 * x + 1] + rows[3840 + 2 * x] + rows[3841 + 2 * x];
        ASSERT_EQ(full.pixels[x], (sum + 2) / 4) << x;
    }

    // Video's black (16) and white (235) become 0 and 255; what lies outside stays inside.
    const std::pair<int, int> levels[] = {{16, 0}, {235, 255}, {126, 128}, {0, 0}, {255, 255}};
    full.pixels.clear();
    for (const auto& level : levels) full.pixels.push_back(std::uint8_t(level.first));
    StretchStudioRange(full);
    for (std::size_t i = 0; i < std::size(levels); ++i)
        EXPECT_EQ(full.pixels[i], levels[i].second) << "level " << levels[i].first;
}

class FullFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::HasElements({"videotestsrc", "jpegenc", "avimux", "jpegdec"}))
            GTEST_SKIP() << "GStreamer lacks the test video's elements";
        clip = std::filesystem::temp_directory_path() /
               ("full-frames-" + std::to_string(::getpid()) + ".avi");
        ASSERT_TRUE(testing::RunToEnd(
            "videotestsrc num-buffers=8 pattern=ball ! "
            "video/x-raw,width=320,height=240,framerate=25/1 ! jpegenc ! avimux ! "
            "filesink location=" +
            clip.string()));
    }
    void TearDown() override { std::filesystem::remove(clip); }
    std::filesystem::path clip;
};

// Read twice, without and with the full frames: the same 384 x 288 frames bit for bit, and each
// full frame is the buffer that its frame was scaled from.
TEST_F(FullFrames, BothFromOneBufferTheFrameUnchanged) {
    std::vector<ColorFrame> alone;
    {
        VideoReader reader(clip.string());
        ColorFrame frame(PlaneSize);
        FrameInfo info;
        while (reader.next(frame.data(), info, nullptr)) alone.push_back(frame);
    }
    ASSERT_EQ(alone.size(), 8u);

    VideoReader reader(clip.string(), {}, FrameSet::FittedAndFull);
    ColorFrame frame(PlaneSize);
    FrameInfo info;
    FullFrame full;
    std::size_t count = 0;
    while (reader.next(frame.data(), info, nullptr, &full)) {
        ASSERT_LT(count, alone.size());
        EXPECT_TRUE(frame == alone[count]) << "frame " << count;
        ASSERT_EQ(full.width, 320);
        ASSERT_EQ(full.height, 240);
        const std::vector<std::uint8_t> scaled = testing::ScaledLikeTheFrame(full.pixels, 320, 240);
        ASSERT_EQ(scaled.size(), PlaneSize * 4);
        for (std::size_t i = 0; i < PlaneSize; ++i)
            ASSERT_EQ(frame[i], MakeColor(scaled[4 * i], scaled[4 * i + 1], scaled[4 * i + 2]))
                << "frame " << count << " pixel " << i;
        ++count;
    }
    EXPECT_EQ(count, alone.size());
}

// Gray frames alone: the same frames, numbered and timed alike, whose levels are the luma of
// the colour frames (Rec. 601, as JPEG codes it; the colour frames went through the chroma and
// back, hence a level or two apart).
TEST_F(FullFrames, GrayAloneIsTheLumaOfTheColourFrames) {
    std::vector<FullFrame> colour;
    std::vector<FrameInfo> infos;
    {
        VideoReader reader(clip.string(), {}, FrameSet::FittedAndFull);
        ColorFrame frame(PlaneSize);
        FrameInfo info;
        FullFrame full;
        while (reader.next(frame.data(), info, nullptr, &full)) {
            colour.push_back(full);
            infos.push_back(info);
        }
    }
    ASSERT_EQ(colour.size(), 8u);
    VideoReader reader(clip.string(), {}, FrameSet::FullGray);
    FrameInfo info;
    FullFrame gray;
    std::size_t count = 0;
    while (reader.next(nullptr, info, nullptr, &gray)) {
        ASSERT_LT(count, colour.size());
        EXPECT_EQ(info.number, infos[count].number);
        EXPECT_EQ(info.time, infos[count].time);
        EXPECT_EQ(info.width, 320);
        ASSERT_EQ(gray.channels, 1);
        ASSERT_EQ(gray.width, 320);
        ASSERT_EQ(gray.height, 240);
        int worst = 0;
        for (std::size_t i = 0; i < gray.pixels.size(); ++i) {
            const std::uint8_t* rgb = &colour[count].pixels[4 * i];
            const double luma = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
            worst = std::max(worst, int(std::lround(std::abs(luma - gray.pixels[i]))));
        }
        EXPECT_LE(worst, 3) << "frame " << count;
        ++count;
    }
    EXPECT_EQ(count, colour.size());
}

// Raw video in the studio range, as cameras and codecs code it: white and black come out near
// 255 and 0 as in the colour frames (whose converter gives white 253), not 235 and 16.
TEST(FullGrayFrames, StudioRangeStretched) {
    if (!testing::HasElements({"videotestsrc", "avimux", "avidemux"}))
        GTEST_SKIP() << "GStreamer lacks the test video's elements";
    const std::pair<const char*, int> patterns[] = {{"white", 255}, {"black", 0}};
    for (const auto& [pattern, level] : patterns) {
        const auto clip = std::filesystem::temp_directory_path() /
                          ("studio-range-" + std::to_string(::getpid()) + ".avi");
        ASSERT_TRUE(testing::RunToEnd(std::string("videotestsrc num-buffers=2 pattern=") + pattern +
                                      " ! video/x-raw,format=I420,width=64,height=48,"
                                      "framerate=25/1 ! avimux ! filesink location=" +
                                      clip.string()));
        for (const FrameSet set : {FrameSet::FittedAndFull, FrameSet::FullGray}) {
            VideoReader reader(clip.string(), {}, set);
            ColorFrame frame(PlaneSize);
            FrameInfo info;
            FullFrame full;
            ASSERT_TRUE(reader.next(frame.data(), info, nullptr, &full)) << pattern;
            const std::size_t step = std::size_t(full.channels);
            for (std::size_t i = 0; i < full.pixels.size(); i += step)
                ASSERT_NEAR(full.pixels[i], level, 3)
                    << pattern << ", " << step << " byte(s) a pixel";
        }
        std::filesystem::remove(clip);
    }
}

}  // namespace
}  // namespace plate::video
