// The finder on the annotated photographs (the folder PLATE_PHOTOS_DIR), through the command
// line's own path: skipped with a message when the folder is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/evaluate/annotation.h"
#include "cli/evaluate/evaluation.h"
#include "localize/character_row_localizer.h"
#include "picture/image_file.h"

namespace plate::finder {
namespace {

namespace fs = std::filesystem;

TEST(Photographs, BestBoxHoldsThePlateInNearlyEveryPicture) {
    const fs::path folder = PLATE_PHOTOS_DIR;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        GTEST_SKIP() << "no photograph folder at " << folder
                     << " (set the CMake cache variable PLATE_PHOTOS_DIR)";
    localize::CharacterRowLocalizer localizer(2);
    int judged = 0, centreHits = 0, iouHits = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::path path = entry.path();
        if (path.extension() != ".jpg" && path.extension() != ".png") continue;
        fs::path annotationPath = path;
        annotationPath.replace_extension(".txt");
        if (!fs::exists(annotationPath)) continue;
        const cli::Annotation a = cli::ReadAnnotation(annotationPath);
        cli::PictureEvaluation e;
        e.truth = Box{a.x, a.y, a.x + a.width, a.y + a.height};
        localize::Localization found;
        localizer.localizePicture(
            localize::PictureInput::Of(picture::ReadImageFile(path, true)), found);
        e.plates = found.boxes();
        cli::Judge(e);
        ++judged;
        centreHits += e.centreHit;
        iouHits += e.iou >= 0.5;
    }
    ASSERT_GT(judged, 20) << "too few annotated pictures in " << folder;
    // The finder's promise on European plates: the plate's centre in the best box of 95 % of
    // the pictures, and a box overlapping it by half in 90 %.
    EXPECT_GE(100.0 * centreHits / judged, 95.0) << centreHits << " of " << judged;
    EXPECT_GE(100.0 * iouHits / judged, 90.0) << iouHits << " of " << judged;
}

}  // namespace
}  // namespace plate::finder
