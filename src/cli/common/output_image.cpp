#include "cli/common/output_image.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "cli/common/output_file.h"
#include "picture/bmp_writer.h"
#include "picture/png_codec.h"

namespace plate::cli {

ImageFormat FormatOfName(const std::filesystem::path& path, ImageFormat otherwise) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".png") return ImageFormat::Png;
    if (extension == ".bmp") return ImageFormat::Bmp;
    return otherwise;
}

void WriteOutputImage(const std::filesystem::path& path, const picture::RgbImage& image,
                      ImageFormat otherwise) {
    WriteOutputFile(path, FormatOfName(path, otherwise) == ImageFormat::Png
                              ? picture::EncodePng(image)
                              : picture::EncodeBmp(image));
}

}  // namespace plate::cli
