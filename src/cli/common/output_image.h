// The one rule for the format of an image file the command line writes: its name says PNG or
// BMP (".png", ".bmp" in any letter case); any other name takes the writer's own default.
#pragma once

#include <filesystem>

#include "picture/rgb_image.h"

namespace plate::cli {

enum class ImageFormat { Png, Bmp };

ImageFormat FormatOfName(const std::filesystem::path& path, ImageFormat otherwise);

// The image in the format of its name, written as WriteOutputFile writes (whole or not at all).
// Throws picture::ImageError.
void WriteOutputImage(const std::filesystem::path& path, const picture::RgbImage& image,
                      ImageFormat otherwise);

}  // namespace plate::cli
