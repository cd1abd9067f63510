// The evaluation as a web page: the summary, then a thumbnail per picture, misses first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/evaluate/evaluation.h"

namespace plate::cli {

// Writes DIR/index.html and the thumbnails as DIR/thumbs/N.png (N: the picture's place in
// `pictures`); needs no network. Throws picture::ImageError when a file cannot be written.
void WriteEvaluationReport(const std::filesystem::path& folder, const std::string& localizer,
                           const std::vector<FolderSummary>& summaries,
                           const std::vector<PictureEvaluation>& pictures, int maxPlates);

}  // namespace plate::cli
