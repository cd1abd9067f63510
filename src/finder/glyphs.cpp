#include "finder/glyphs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <opencv2/imgproc.hpp>

namespace plate::finder {

namespace {

// Boxes and pixel counts of the labelled components, gathered run by run: OpenCV's own
// statistics also compute centroids, which costs twice the labelling itself. Most of a mask is
// empty, so it is skipped eight pixels at a time before the labels are looked at.
void Measure(const cv::Mat& mask, const cv::Mat& labels, int count,
             std::vector<ComponentExtent>& extents) {
    extents.assign(std::size_t(count), ComponentExtent{labels.cols, labels.rows, -1, -1, 0});
    const int width = labels.cols;
    for (int y = 0; y < labels.rows; ++y) {
        const std::uint8_t* ink = mask.ptr<std::uint8_t>(y);
        const int* row = labels.ptr<int>(y);
        for (int x = 0; x < width;) {
            if (x + 8 <= width) {
                std::uint64_t eight;
                std::memcpy(&eight, ink + x, sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            const int label = row[x];
            if (label == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x] == label) ++x;
            ComponentExtent& e = extents[std::size_t(label)];
            e.x0 = std::min(e.x0, start);
            e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y);
            e.y1 = y + 1;
            e.area += x - start;
        }
    }
}

void Collect(const cv::Mat& mask, bool light, int level, std::vector<Glyph>& glyphs,
             GlyphScratch& scratch) {
    const int count = cv::connectedComponents(mask, scratch.labels, 8, CV_32S);
    Measure(mask, scratch.labels, count, scratch.extents);
    const std::vector<ComponentExtent>& extents = scratch.extents;
    const int scale = 1 << level;
    for (int i = 1; i < count; ++i) {
        const ComponentExtent& e = extents[std::size_t(i)];
        const int w = e.x1 - e.x0, h = e.y1 - e.y0;
        if (h < MinGlyphHeight || h > MaxGlyphHeight) continue;
        // Shapes of characters: from a narrow "1" to a wide "W", neither a speck nor a solid block.
        if (w < 0.1 * h || w > 1.2 * h) continue;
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
