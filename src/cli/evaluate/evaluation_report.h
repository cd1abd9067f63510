// The evaluation as a web page: the summary and the threshold plots at the top, then each
// picture with its thumbnail, enlarged crops of the annotated plate and of the best box, and its
// boxes' figures, one panel per localizer side by side; errors and misses first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/evaluate/evaluation.h"
#include "cli/evaluate/html_text.h"
#include "cli/evaluate/subset.h"

namespace plate::cli {

struct ReportInput {
    std::vector<localize::Method> localizers;
    std::vector<FolderSummary> summaries;  // per folder, per localizer
    // rows[i][k]: picture i as localizer k judged it (every row has one per localizer), in the
    // order of the JSON lines.
    std::vector<std::vector<PictureEvaluation>> rows;
    int maxPlates = 2;
    Subset subset = Subset::All;
    bool reading = false;
    bool asPlate = false;  // plate crops, read whole: no localizer ran
    std::string region;    // the region the readings were chosen in, if any
};

// The page's HTML; `folder` is where it will lie, for the links to the pictures (relative to it).
// Pictures are named thumbs/I-NAME.jpg, crops/I-truth.jpg and crops/I-NAME.jpg, I the row, NAME
// the localizer's. Nothing is loaded from the network; every name is escaped.
std::string ReportPage(const std::filesystem::path& folder, const ReportInput& input);

// Writes FOLDER/index.html and its pictures afresh (FreshFolder): a folder of an earlier report
// is replaced whole, one holding anything else is refused. Throws picture::ImageError.
void WriteEvaluationReport(const std::filesystem::path& folder, const ReportInput& input);

}  // namespace plate::cli
