// The fast kernels against the reference kernels on real photographs: each picture of the folder
// read and scaled to the frame as the command line does it, then run by both, at every supported
// instruction-set level; every plane, grid, candidate and image must be bit-identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../plate/run_comparison.h"
#include "picture/frame_scaler.h"
#include "picture/image_file.h"

namespace plate::cli {
namespace {

namespace fs = std::filesystem;
using run_comparison::Texts;

std::vector<fs::path> Photographs() {
    std::vector<fs::path> photos;
    const fs::path folder = PLATE_PHOTOS_DIR;
    if (!fs::is_directory(folder)) return photos;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jpg") photos.push_back(entry.path());
    std::sort(photos.begin(), photos.end());
    return photos;
}

// The frame that the command line runs for the picture (large JPEGs decoded reduced, as it does
// by default).
ColorFrame FrameOf(const fs::path& photo) {
    return picture::ScaleToFrame(picture::ReadImageFile(photo, true).pixels);
}

void CheckEveryPhotograph(const Texts& texts) {
    const std::vector<fs::path> photos = Photographs();
    if (photos.empty()) GTEST_SKIP() << "no photographs at " << PLATE_PHOTOS_DIR;
    int completed = 0;
    for (const fs::path& photo : photos) {
        SCOPED_TRACE(photo.filename().string());
        const run_comparison::RunRecord reference =
            run_comparison::ExpectFastEqualsReference(FrameOf(photo), texts);
        completed += reference.stage == RunStage::Completed;
    }
    // The photographs give every stage work: all runs with these texts complete.
    EXPECT_EQ(completed, static_cast<int>(photos.size()));
}

TEST(FastKernelsOnPhotographs, EqualTheReferenceWithTheDefaultTexts) {
    CheckEveryPhotograph(run_comparison::DefaultTexts());
}

// A lower threshold, a steeper gain and wider chain limits: denser edge maps and other
// candidates on the same pictures.
TEST(FastKernelsOnPhotographs, EqualTheReferenceWithOtherTexts) {
    using F = ParameterField;
    CheckEveryPhotograph(run_comparison::TextsWith({{F::Edit1, "0.3"},
                                                    {F::Edit2, "4"},
                                                    {F::Edit3, "200"},
                                                    {F::Edit4, "120"},
                                                    {F::Edit5, "30"},
                                                    {F::Edit10, "35"},
                                                    {F::Edit11, "6"}}));
}

}  // namespace
}  // namespace plate::cli
