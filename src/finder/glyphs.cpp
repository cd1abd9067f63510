#include "finder/glyphs.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace plate::finder {

namespace {

struct Extent {
    int x0, y0, x1, y1, area;
};

// Bounding boxes and pixel counts of the labelled components, gathered run by run: OpenCV's
// own statistics also compute centroids, which costs twice the labelling itself.
void Measure(const cv::Mat& labels, int count, std::vector<Extent>& extents) {
    extents.assign(std::size_t(count), Extent{labels.cols, labels.rows, -1, -1, 0});
    for (int y = 0; y < labels.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols;) {
            const int label = row[x];
            if (label == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < labels.cols && row[x] == label) ++x;
            Extent& e = extents[std::size_t(label)];
            e.x0 = std::min(e.x0, start);
            e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y);
            e.y1 = y + 1;
            e.area += x - start;
        }
    }
}

void Collect(const cv::Mat& mask, bool light, int level, std::vector<Glyph>& glyphs) {
    cv::Mat labels;
    const int count = cv::connectedComponents(mask, labels, 8, CV_32S);
    std::vector<Extent> extents;
    Measure(labels, count, extents);
    const int scale = 1 << level;
    for (int i = 1; i < count; ++i) {
        const Extent& e = extents[std::size_t(i)];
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

void FindGlyphs(const cv::Mat& gray, int level, std::vector<Glyph>& glyphs, InkMasks& masks) {
    const cv::Size block(ThresholdBlock, ThresholdBlock);
    cv::Mat mean, deviation, offset, difference;
    cv::blur(gray, mean, block, cv::Point(-1, -1), cv::BORDER_REPLICATE);
    // The local contrast: the mean absolute deviation from the local mean.
    cv::absdiff(gray, mean, difference);
    cv::blur(difference, deviation, block, cv::Point(-1, -1), cv::BORDER_REPLICATE);
    cv::convertScaleAbs(deviation, offset, ContrastFactor);
    cv::max(offset, cv::Scalar(MinThresholdOffset), offset);
    cv::subtract(mean, gray, difference);  // saturates at 0: only the darker pixels remain
    cv::compare(difference, offset, masks.dark, cv::CMP_GT);
    cv::subtract(gray, mean, difference);
    cv::compare(difference, offset, masks.light, cv::CMP_GT);
    Collect(masks.dark, false, level, glyphs);
    Collect(masks.light, true, level, glyphs);
}

}  // namespace plate::finder
