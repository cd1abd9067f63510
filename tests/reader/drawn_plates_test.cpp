// The shipped model on plates drawn in two Debian fonts, both polarities, turned a little
// (drawn_plates/make_drawn_plates.py): each must read exactly. Skips while the tree has no model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "reader/plate_reader.h"

namespace plate::reader {
namespace {

TEST(ShippedModel, ReadsDrawnPlatesExactly) {
    const std::filesystem::path model = PLATE_READER_MODEL;
    if (!std::filesystem::exists(model))
        GTEST_SKIP() << "no shipped reader model at " << model << " (it comes with training)";
    PlateReader reader(model);
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(PLATE_DRAWN_PLATES_DIR))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_EQ(pictures.size(), 12u);
    for (const std::filesystem::path& path : pictures) {
        const cv::Mat gray = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(gray.empty()) << path;
        const std::string name = path.stem().string();
        const std::string truth = name.substr(0, name.find('_'));
        const finder::GrayView view{gray.ptr<std::uint8_t>(), gray.cols, gray.rows, gray.step[0]};
        const Reading reading =
            reader.read(view, Box{0, 0, gray.cols, gray.rows}, {.widen = false});
        EXPECT_EQ(reading.text, truth)
            << path.filename() << " (confidence " << reading.confidence << ")";
    }
}

}  // namespace
}  // namespace plate::reader
