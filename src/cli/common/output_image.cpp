/*
 * Chooses an image format from a file name and writes the picture encoded that way.
 * WriteOutputImage asks FormatOfName, encodes the whole image in memory and hands the bytes to
 * WriteOutputFile, so an encoder that throws does so before any file is touched.
 */
#include "cli/common/output_image.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "cli/common/output_file.h"
#include "picture/bmp_writer.h"
#include "picture/jpeg_writer.h"
#include "picture/png_codec.h"

namespace plate::cli {

ImageFormat FormatOfName(const std::filesystem::path& path, ImageFormat otherwise,
                         Offered offered) {
    std::string extension = path.extension().string();
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".png") return ImageFormat::Png;
    // When JPEG is not offered, photo.jpg falls through to `otherwise`: with Bmp as default it
    // gets BMP bytes under its unchanged name.
    if ((extension == ".jpg" || extension == ".jpeg") && offered == Offered::PngJpegOrBmp)
        return ImageFormat::Jpeg;
    if (extension == ".bmp") return ImageFormat::Bmp;
    return otherwise;
}

std::string_view ExtensionOf(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return ".png";
        case ImageFormat::Jpeg:
            return ".jpg";
        case ImageFormat::Bmp:
            return ".bmp";
    }
    return ".png";
}

void WriteOutputImage(const std::filesystem::path& path, const picture::RgbImage& image,
                      ImageFormat otherwise, Offered offered) {
    switch (FormatOfName(path, otherwise, offered)) {
        case ImageFormat::Png:
            return WriteOutputFile(path, picture::EncodePng(image));
        case ImageFormat::Jpeg:
            return WriteOutputFile(path, picture::EncodeJpeg(image));
        case ImageFormat::Bmp:
            return WriteOutputFile(path, picture::EncodeBmp(image));
    }
}

}  // namespace plate::cli
