// The shipped model on plates drawn in two Debian fonts, both polarities, turned a little
// (drawn_plates/make_drawn_plates.py): each must read exactly. Skips while the tree has no model.
// In these bold sans faces a zero and the letter O differ only in width, which is what a plate's
// format settles: without a region a reading may differ from the truth by such a swap alone, and
// with the plate's region (a European LL DD LLL) it must be exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "reader/plate_reader.h"
#include "reader/region_formats.h"

namespace plate::reader {
namespace {

// Whether `read` is `truth` but for zeros read as O or Os read as zeros.
bool DiffersByZeroAndOOnly(const std::string& read, const std::string& truth) {
    if (read.size() != truth.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i] != truth[i] &&
            !((read[i] == '0' && truth[i] == 'O') || (read[i] == 'O' && truth[i] == '0')))
            return false;
    return true;
}

TEST(ShippedModel, ReadsDrawnPlatesExactly) {
    const std::filesystem::path model = PLATE_READER_MODEL;
    if (!std::filesystem::exists(model))
        GTEST_SKIP() << "no shipped reader model at " << model << " (it comes with training)";
    PlateReader reader(model);
    const RegionFormats europe =
        LoadRegionFormats(std::filesystem::path(PLATE_REGIONS_DIR) / "eu.txt");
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
        if (truth.find_first_of("0O") == std::string::npos) {
            EXPECT_EQ(reading.text, truth)
                << path.filename() << " (confidence " << reading.confidence << ")";
            continue;
        }
        EXPECT_TRUE(reading.text == truth || DiffersByZeroAndOOnly(reading.text, truth))
            << path.filename() << " read " << reading.text;
        const Reading inRegion =
            reader.read(view, Box{0, 0, gray.cols, gray.rows}, {.widen = false, .region = &europe});
        EXPECT_EQ(inRegion.text, truth)
            << path.filename() << " with the European formats (confidence " << inRegion.confidence
            << ")";
    }
}

}  // namespace
}  // namespace plate::reader
