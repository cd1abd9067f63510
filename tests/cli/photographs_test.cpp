// A smoke run over the folder of real photographs: every picture read, every run completed with
// the default parameters, and every window inside its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli_run.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

// Runs the command line once over the sorted JPEG files of a folder and checks the JSON line that
// comes back for each of them, in the order the inputs were given. The integers of a JSON field
// are pulled out as a flat vector, so the element counts are asserted before anything is indexed.
// A folder that is missing or holds no .jpg file skips the test instead of failing it.
std::vector<long> Numbers(const std::string& json) {
    std::vector<long> numbers;
    std::string digits;
    // The added comma ends a number that stands last in the text, which would otherwise not be
    // pushed. "[384,288]" gives 384 and 288, and "null" gives an empty vector.
    for (char c : json + ",") {
        if (c == '-' || (c >= '0' && c <= '9')) {
            digits += c;
        } else if (!digits.empty()) {
            numbers.push_back(std::stol(digits));
            digits.clear();
        }
    }
    return numbers;
}

TEST(Photographs, EveryRunCompletesWithTheDefaults) {
    const fs::path folder = PLATE_PHOTOS_DIR;
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no photographs at " << folder << " (set PLATE_PHOTOS_DIR)";
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jpg") inputs.push_back(entry.path().string());
    if (inputs.empty()) GTEST_SKIP() << "no JPEG files in " << folder;
    std::sort(inputs.begin(), inputs.end());

    // hardware_concurrency may return 0 when the number is not known, so at least 1 is passed.
    const Outcome run = RunCli(inputs, std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.lines.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& line = run.lines[i];
        ASSERT_EQ(Field(line, "input"), "\"" + inputs[i] + "\"");
        EXPECT_EQ(Field(line, "stopped_in"), "\"completed\"") << line;
        EXPECT_EQ(Field(line, "error"), "null") << line;
        const std::vector<long> size = Numbers(Field(line, "size"));
        ASSERT_EQ(size.size(), 2u) << line;
        const std::vector<long> best = Numbers(Field(line, "best"));
        ASSERT_EQ(best.size(), 3u) << line;
        EXPECT_TRUE(best[1] >= 0 && best[1] < 48 && best[2] >= 0 && best[2] < 36) << line;
        // Both windows of the default plate size reach into the frame, so neither is null.
        const std::vector<long> frame = Numbers(Field(line, "frame_windows"));
        const std::vector<long> image = Numbers(Field(line, "image_windows"));
        ASSERT_EQ(frame.size(), 8u) << line;
        ASSERT_EQ(image.size(), 8u) << line;
        // A window is four numbers, left, top, right and bottom, so w is 0 and then 4. Right and
        // bottom belong to the window: 383 is the largest x allowed in the frame, and a window one
        // pixel wide passes.
        for (std::size_t w = 0; w < 8; w += 4) {
            EXPECT_TRUE(frame[w] >= 0 && frame[w] <= frame[w + 2] && frame[w + 2] < 384) << line;
            EXPECT_TRUE(frame[w + 1] >= 0 && frame[w + 1] <= frame[w + 3] && frame[w + 3] < 288)
                << line;
            EXPECT_TRUE(image[w] >= 0 && image[w] <= image[w + 2] && image[w + 2] < size[0])
                << line;
            EXPECT_TRUE(image[w + 1] >= 0 && image[w + 1] <= image[w + 3] && image[w + 3] < size[1])
                << line;
        }
    }
}

}  // namespace
}  // namespace plate::cli
