// The one rule for the format of an image file the command line writes: its name says PNG, JPEG
// or BMP (".png", ".jpg" or ".jpeg", ".bmp", in any letter case); any other name, or a format
// that the writer does not offer, takes the writer's own default. The window's result image
// (plate-localize --localizer=density) is offered as BMP or PNG only, as it always was; pictures
// at their own size in all three.
#pragma once

#include <filesystem>
#include <string_view>

#include "picture/rgb_image.h"

namespace plate::cli {

enum class ImageFormat { Png, Jpeg, Bmp };

// Whether the writer offers JPEG besides PNG and BMP.
enum class Offered { PngOrBmp, PngJpegOrBmp };

ImageFormat FormatOfName(const std::filesystem::path& path, ImageFormat otherwise,
                         Offered offered = Offered::PngOrBmp);
// The extension files of the format are named with: ".png", ".jpg", ".bmp".
std::string_view ExtensionOf(ImageFormat format);

// The image in the format of its name, written as WriteOutputFile writes (whole or not at all).
// Throws picture::ImageError.
void WriteOutputImage(const std::filesystem::path& path, const picture::RgbImage& image,
                      ImageFormat otherwise, Offered offered = Offered::PngOrBmp);

}  // namespace plate::cli
