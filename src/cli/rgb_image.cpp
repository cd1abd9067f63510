/*
 * Rejects image dimensions that are not positive or exceed MaxImagePixels, with an ImageError that
 * names them.
 */
#include "cli/rgb_image.h"

#include <string>

#include "cli/image_error.h"

namespace plate::cli {

void CheckImageSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0)
        throw ImageError("image has no pixels (" + std::to_string(width) + " x " +
                         std::to_string(height) + ")");
    // Each side is tested first, so the product is never formed from a side above the limit.
    if (width > MaxImagePixels || height > MaxImagePixels || width * height > MaxImagePixels)
        throw ImageError("image too large (" + std::to_string(width) + " x " +
                         std::to_string(height) + ")");
}

}  // namespace plate::cli
