// finder-row-features FOLDER...: every row the character-row finder weighs in every annotated
// picture of the folders, one tab-separated line per row, for training the row model
// (train_row_model.py). Pictures are read as plate-evaluate reads them, so that the rows are
// those the command line weighs.
//
// Columns: folder, picture file name, the annotated plate box (x0 y0 x1 y1, exclusive), the
// row's box in the file's pixels, then the row model's inputs (named in the header line). A
// picture without any row has one line of the first six columns only, so that it is counted.
// Pictures without a readable annotation or picture are left out, with a message on standard
// error; the exit status is then 1.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/evaluate/annotation.h"
#include "finder/finder_picture.h"
#include "finder/plate_finder.h"
#include "finder/row_model.h"
#include "localize/pixel_mapping.h"

namespace fs = std::filesystem;
using namespace plate;

namespace {

std::vector<fs::path> PicturesOf(const fs::path& folder) {
    std::vector<fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp")
            pictures.push_back(entry.path());
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: finder-row-features FOLDER...\n");
        return 2;
    }
    finder::KeepToCallingThread();
    std::printf("folder\tfile\ttruth_x0\ttruth_y0\ttruth_x1\ttruth_y1\tx0\ty0\tx1\ty1");
    for (std::string_view name : finder::RowModelInputNames)
        std::printf("\t%.*s", int(name.size()), name.data());
    std::printf("\n");
    int status = 0;
    for (int a = 1; a < argc; ++a) {
        const fs::path folder = argv[a];
        const std::string folderName = folder.filename().string();
        for (const fs::path& path : PicturesOf(folder)) {
            try {
                fs::path annotationPath = path;
                annotationPath.replace_extension(".txt");
                const cli::Annotation t = cli::ReadAnnotation(annotationPath);
                finder::FinderPicture picture;
                finder::ReadForFinder(path, /*reduceLargeJpegs=*/true, picture);
                const std::vector<finder::RowCandidate> rows =
                    finder::FindRowCandidates(picture.gray.view());
                if (rows.empty())
                    std::printf("%s\t%s\t%d\t%d\t%d\t%d\n", folderName.c_str(),
                                path.filename().c_str(), t.x, t.y, t.x + t.width, t.y + t.height);
                for (const finder::RowCandidate& c : rows) {
                    const Box b = localize::WorkToPicture(c.box, picture.scale, picture.fileWidth,
                                                          picture.fileHeight);
                    std::printf("%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d", folderName.c_str(),
                                path.filename().c_str(), t.x, t.y, t.x + t.width, t.y + t.height,
                                b.x0, b.y0, b.x1, b.y1);
                    for (double v : finder::RowModelInputs(c.features)) std::printf("\t%.9g", v);
                    std::printf("\n");
                }
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), failure.what());
                status = 1;
            }
        }
    }
    return status;
}
