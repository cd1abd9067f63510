#include "finder/glyphs.h"

#include <algorithm>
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
        if (h < MinGlyphHeight || h > MaxGlyphHeight) continue;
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

void FindGlyphs(const cv::Mat& gray, int level, std::vector<Glyph>& glyphs, InkMasks& masks,
                GlyphScratch& scratch) {
    cv::Mat& mean = scratch.mean;
    cv::Mat& difference = scratch.difference;
    cv::blur(gray, mean, cv::Size(ThresholdBlock, ThresholdBlock), cv::Point(-1, -1),
             cv::BORDER_REPLICATE);
    cv::subtract(mean, gray, difference);  // saturates at 0: only the darker pixels remain
    cv::threshold(difference, masks.dark, ThresholdOffset, 255, cv::THRESH_BINARY);
    cv::subtract(gray, mean, difference);
    cv::threshold(difference, masks.light, ThresholdOffset, 255, cv::THRESH_BINARY);
    Collect(masks.dark, false, level, glyphs, scratch);
    Collect(masks.light, true, level, glyphs, scratch);
}

}  // namespace plate::finder
