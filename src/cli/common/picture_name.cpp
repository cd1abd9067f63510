/*
 * Compares a path's lower-cased extension with four fixed endings without touching the file
 * system, so a folder called x.png passes as well.
 */
#include "cli/common/picture_name.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace plate::cli {

bool IsPictureName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" ||
           extension == ".bmp";
}

}  // namespace plate::cli
