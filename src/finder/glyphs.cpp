#include "finder/glyphs.h"

#include <algorithm>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace plate::finder {

namespace {

void Collect(const cv::Mat& mask, bool light, int level, std::vector<Glyph>& glyphs,
             GlyphScratch& scratch) {
    // No glyph is wider than 1.2 of the tallest height: a longer run of ink is a bar, such as a
    // plate's frame that the characters touch, and leaving it out lets them come apart from it.
    FindComponents(mask, MaxGlyphWidth, scratch.components, scratch.extents);
    const int scale = 1 << level;
    for (const ComponentExtent& e : scratch.extents) {
        const int w = e.x1 - e.x0, h = e.y1 - e.y0;
        if (h < (level == 0 ? SmallestGlyphHeight : MinGlyphHeight) || h > MaxGlyphHeight) continue;
        // Shapes of characters: from a narrow "1" to a wide "W", neither a speck nor a solid block.
        if (w < 0.1 * h || w > MaxWidthPerHeight * h) continue;
        const double fill = double(e.area) / (double(w) * h);
        if (fill < 0.15 || fill > 0.95) continue;
        Glyph g;
        g.x0 = e.x0 * scale;
        g.y0 = e.y0 * scale;
        g.x1 = e.x1 * scale;
        g.y1 = e.y1 * scale;
        g.area = e.area;
        g.light = light;
        g.level = level;
        glyphs.push_back(g);
    }
}

}  // namespace

void FindGlyphs(const cv::Mat& gray, int level, int offset, std::vector<Glyph>& glyphs,
                InkMasks& masks, GlyphScratch& scratch) {
    cv::Mat& mean = scratch.mean;
    cv::blur(gray, mean, cv::Size(ThresholdBlock, ThresholdBlock), cv::Point(-1, -1),
             cv::BORDER_REPLICATE);
    // Both masks in one pass over the picture and its mean (two saturating subtractions and two
    // thresholds were four).
    masks.dark.create(gray.size(), CV_8UC1);
    masks.light.create(gray.size(), CV_8UC1);
    for (int y = 0; y < gray.rows; ++y) {
        const std::uint8_t* g = gray.ptr<std::uint8_t>(y);
        const std::uint8_t* m = mean.ptr<std::uint8_t>(y);
        std::uint8_t* dark = masks.dark.ptr<std::uint8_t>(y);
        std::uint8_t* light = masks.light.ptr<std::uint8_t>(y);
        int x = 0;
#if CV_SIMD
        // Saturating differences: a pixel is dark ink when the mean exceeds it by more than
        // the offset, light ink when it exceeds the mean so.
        const cv::v_uint8 least = cv::vx_setall_u8(std::uint8_t(offset));
        for (; x + cv::v_uint8::nlanes <= gray.cols; x += cv::v_uint8::nlanes) {
            const cv::v_uint8 pixel = cv::vx_load(g + x), around = cv::vx_load(m + x);
            cv::v_store(dark + x, (around - pixel) > least);
            cv::v_store(light + x, (pixel - around) > least);
        }
#endif
        for (; x < gray.cols; ++x) {
            dark[x] = m[x] > g[x] + offset ? 255 : 0;
            light[x] = g[x] > m[x] + offset ? 255 : 0;
        }
    }
    Collect(masks.dark, false, level, glyphs, scratch);
    Collect(masks.light, true, level, glyphs, scratch);
}

}  // namespace plate::finder
