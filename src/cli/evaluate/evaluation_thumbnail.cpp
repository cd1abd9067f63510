/*
 * Scales a picture, or a part of it, to report size and draws box outlines on the result. Boxes
 * come in the file's pixels while the decoded image may be smaller, so Resample takes its region
 * in decoded pixels and Mapped takes the same region in file pixels; the two must describe the
 * same part of the picture. Outlines are drawn after scaling, which keeps their thickness
 * independent of the scale.
 */
#include "cli/evaluate/evaluation_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "cli/common/box_drawing.h"

namespace plate::cli {

namespace {

// A region of the source image in its own pixels, [x0, x1) x [y0, y1), fractional.
struct Region {
    double x0, y0, x1, y1;
};

// One output sample: the mean of the source pixels the output pixel covers when it covers at
// least one in each direction, else bilinear at its centre.
picture::RgbImage Resample(const picture::RgbImage& source, const Region& region, int width,
                           int height) {
    // The source must not be empty and the output size must be positive, as the steps divide by it
    // and the clamps need a valid range.
    picture::RgbImage out(width, height);
    // Source pixels per output pixel: 1280 shown in 320 gives 4, 26 enlarged to 156 gives 1/6.
    const double stepX = (region.x1 - region.x0) / width;
    const double stepY = (region.y1 - region.y0) / height;
    const auto clampX = [&](int x) { return std::clamp(x, 0, source.width - 1); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, source.height - 1); };
    for (int y = 0; y < height; ++y) {
        const double top = region.y0 + y * stepY, bottom = top + stepY;
        for (int x = 0; x < width; ++x) {
            const double left = region.x0 + x * stepX, right = left + stepX;
            std::uint8_t* pixel = out.at(x, y);
            // If either direction is enlarged, both are interpolated.
            if (stepX >= 1 && stepY >= 1) {
                // Whole source pixels whose centres lie inside the output pixel.
                const int a = clampX(int(std::lround(left))), b = clampY(int(std::lround(top)));
                // At least one column is kept, so the count below is never zero. From a left edge
                // of 0 with a step of 2.5, output pixel 0 averages columns 0 to 2 and pixel 1
                // columns 3 and 4.
                const int c = std::max(a + 1, std::min(source.width, int(std::lround(right))));
                const int d = std::max(b + 1, std::min(source.height, int(std::lround(bottom))));
                unsigned sum[3] = {0, 0, 0};
                for (int sy = b; sy < d; ++sy)
                    for (int sx = a; sx < c; ++sx)
                        for (int k = 0; k < 3; ++k) sum[k] += source.at(sx, sy)[k];
                const unsigned n = unsigned((c - a) * (d - b));
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3,
                // where plain division gives 2.
                for (int k = 0; k < 3; ++k) pixel[k] = std::uint8_t((sum[k] + n / 2) / n);
            } else {
                // A pixel's centre lies half a pixel after its index, hence the 0.5 taken off. At
                // a step of 0.5 the first output pixel gets cx = -0.25, so ix = -1 and fx = 0.75,
                // and both neighbours are clamped to column 0. A cast without floor would give ix
                // = 0 and a negative weight.
                const double cx = 0.5 * (left + right) - 0.5, cy = 0.5 * (top + bottom) - 0.5;
                const int ix = int(std::floor(cx)), iy = int(std::floor(cy));
                const double fx = cx - ix, fy = cy - iy;
                const std::uint8_t* p00 = source.at(clampX(ix), clampY(iy));
                const std::uint8_t* p10 = source.at(clampX(ix + 1), clampY(iy));
                const std::uint8_t* p01 = source.at(clampX(ix), clampY(iy + 1));
                const std::uint8_t* p11 = source.at(clampX(ix + 1), clampY(iy + 1));
                for (int k = 0; k < 3; ++k) {
                    const double v = (1 - fy) * ((1 - fx) * p00[k] + fx * p10[k]) +
                                     fy * ((1 - fx) * p01[k] + fx * p11[k]);
                    pixel[k] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
                }
            }
        }
    }
    return out;
}

// A box of file pixels in the output pixels of `region` (file pixels) scaled by `scale`.
Box Mapped(const Box& box, const Region& region, double scale, const picture::RgbImage& image) {
    // The region's origin is taken off before scaling: x = 100 in a region starting at 90, at
    // scale 6, lands on 60.
    const auto x = [&](double v) { return int(std::lround((v - region.x0) * scale)); };
    const auto y = [&](double v) { return int(std::lround((v - region.y0) * scale)); };
    Box out{std::clamp(x(box.x0), 0, image.width - 1), std::clamp(y(box.y0), 0, image.height - 1),
            0, 0, box.score};
    // The far edge is at least one pixel past the near one, so a tiny box stays visible: 500 to
    // 503 at scale 0.1 rounds to 50 and 50 and becomes 50 to 51. The near edge stops at width - 1,
    // which keeps this range valid.
    out.x1 = std::clamp(x(box.x1), out.x0 + 1, image.width);
    out.y1 = std::clamp(y(box.y1), out.y0 + 1, image.height);
    return out;
}

}  // namespace

picture::RgbImage Thumbnail(const picture::RgbImage& pixels, int fileWidth, int fileHeight,
                            const std::optional<Box>& truth, const std::vector<Box>& plates) {
    // A picture narrower than the limit keeps its width. One of 4000 x 3000 becomes 320 x 240;
    // fileWidth must not be zero, as it is a divisor.
    const int width = std::max(1, std::min(ThumbnailWidth, fileWidth));
    const int height = std::max(1, int(std::lround(double(fileHeight) * width / fileWidth)));
    picture::RgbImage image =
        Resample(pixels, {0, 0, double(pixels.width), double(pixels.height)}, width, height);
    const Region file{0, 0, double(fileWidth), double(fileHeight)};
    const double scale = double(width) / fileWidth;
    // Counting down draws the best box, index 0, last and over the others; the annotated plate
    // then goes on top of them all.
    for (std::size_t i = plates.size(); i-- > 0;)
        DrawOutline(image, Mapped(plates[i], file, scale, image), FoundColour, i == 0 ? 2 : 1);
    if (truth) DrawOutline(image, Mapped(*truth, file, scale, image), TruthColour, 1);
    return image;
}

std::optional<picture::RgbImage> PlateCrop(const picture::RgbImage& pixels, int fileWidth,
                                           int fileHeight, const Box& box,
                                           const std::uint8_t colour[3]) {
    if (box.empty() || fileWidth <= 0 || fileHeight <= 0) return std::nullopt;
    // A box of 60 x 15 gets a margin of 2.5 and, away from the borders, a region of 65 x 20. The
    // scale is the least of 156/65 = 2.4, 60/20 = 3 and 6, so the crop is 156 x 48.
    const double margin = box.height() / 6.0;
    const Region file{std::max(0.0, box.x0 - margin), std::max(0.0, box.y0 - margin),
                      std::min(double(fileWidth), box.x1 + margin),
                      std::min(double(fileHeight), box.y1 + margin)};
    // A box wholly outside the picture leaves an inverted region after clipping.
    if (file.x1 <= file.x0 || file.y1 <= file.y0) return std::nullopt;
    const double scale = std::min(
        {CropWidth / (file.x1 - file.x0), CropHeight / (file.y1 - file.y0), MaxCropEnlargement});
    const int width = std::max(1, int(std::lround((file.x1 - file.x0) * scale)));
    const int height = std::max(1, int(std::lround((file.y1 - file.y0) * scale)));
    // The same region in the pixels of a reduced decoding.
    const double toPixelsX = double(pixels.width) / fileWidth;
    const double toPixelsY = double(pixels.height) / fileHeight;
    picture::RgbImage crop = Resample(
        pixels,
        {file.x0 * toPixelsX, file.y0 * toPixelsY, file.x1 * toPixelsX, file.y1 * toPixelsY}, width,
        height);
    // The box is mapped through the region in file pixels, not the one handed to Resample, because
    // box and scale are both in file pixels.
    DrawOutline(crop, Mapped(box, file, scale, crop), colour, 1);
    return crop;
}

}  // namespace plate::cli
