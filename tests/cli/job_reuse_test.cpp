// A job keeps its engine, frame and result image from picture to picture: nothing of one picture
// may show in the next one's line or result image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

TEST(JobReuse, ABatchEqualsOneCallPerPicture) {
    TempDir dir;
    const picture::RgbImage scene = MakeSampleScene();
    // Sizes alternate (frame size, larger, smaller, other shape), and so do good and bad files,
    // a run that stops (an all-black picture completes; the bad ones never reach the engine).
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"scene.png", picture::EncodePng(scene)},
        {"big.jpg", EncodeJpeg(Resampled(scene, 1000, 750), 90)},
        {"notes.png", {'n', 'o', 't', 'e', 's'}},
        {"noise.bmp", picture::EncodeBmp(NoiseImage(384, 288, 7))},
        {"small.png", picture::EncodePng(Resampled(scene, 200, 120))},
        {"black.png", picture::EncodePng(picture::RgbImage(384, 288))},
        {"cut.bmp",
         [&] {
             auto bytes = picture::EncodeBmp(scene);
             bytes.resize(bytes.size() / 3);
             return bytes;
         }()},
        {"wide.png", picture::EncodePng(NoiseImage(900, 200, 3))},
        {"scene2.bmp", picture::EncodeBmp(scene)},
    };
    std::vector<std::string> inputs;
    for (const auto& [name, bytes] : files) {
        WriteBytes(dir / name, bytes);
        inputs.push_back((dir / name).string());
    }

    std::vector<std::string> separate;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string result = (dir / ("alone-" + std::to_string(i) + ".bmp")).string();
        const Outcome one = RunCli({"--jobs=1", "--result=" + result, inputs[i]});
        ASSERT_EQ(one.lines.size(), 1u) << one.err;
        separate.push_back(one.lines[0]);
    }
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
        const std::string folder = (dir / (std::string("batch") + jobs[7])).string();
        std::vector<std::string> arguments = {jobs, "--result=" + folder};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const Outcome batch = RunCli(arguments);
        EXPECT_EQ(batch.lines, separate) << jobs;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const auto alone = dir / ("alone-" + std::to_string(i) + ".bmp");
            const auto inBatch = std::filesystem::path(folder) /
                                 (std::filesystem::path(inputs[i]).stem().string() + ".bmp");
            ASSERT_EQ(std::filesystem::exists(alone), std::filesystem::exists(inBatch))
                << inputs[i];
            if (std::filesystem::exists(alone)) {
                EXPECT_EQ(ReadBytes(alone), ReadBytes(inBatch)) << inputs[i] << " " << jobs;
            }
        }
    }
}

}  // namespace
}  // namespace plate::cli
