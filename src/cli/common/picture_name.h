// Which files of a folder both programs take for pictures: by their names alone, so that a folder
// is listed without opening every file in it.
#pragma once

#include <filesystem>

namespace plate::cli {

// A picture by its name: .png, .jpg, .jpeg or .bmp in any letter case.
bool IsPictureName(const std::filesystem::path& path);

}  // namespace plate::cli
