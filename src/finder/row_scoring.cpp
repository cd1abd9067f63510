/*
 * Measures rows of glyphs in two passes. MeasureRow takes one row by itself: its geometry comes
 * from the glyph boxes, its ink and stroke measurements from the pixels of the level it was found
 * on. AddRowContext then compares each row with the others and writes into the same structs,
 * adding to what they hold, so it runs once, after the rows have been measured. Rows and glyph
 * boxes are in work pixels, and lengths are mostly divided by the row's height, so that large and
 * small characters compare alike.
 */
#include "finder/row_scoring.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace plate::finder {

namespace {

// RMS distance of the points from their least-squares line, y over x.
double LineResidual(const std::vector<cv::Point2d>& points) {
    // Needs at least one point, since the sums are divided by n.
    const double n = double(points.size());
    double sx = 0, sy = 0;
    for (const auto& p : points) sx += p.x, sy += p.y;
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0;
    for (const auto& p : points) sxx += (p.x - mx) * (p.x - mx), sxy += (p.x - mx) * (p.y - my);
    // Points that all share one x have no slope; the line is then level through their mean.
    const double slope = sxx > 0 ? sxy / sxx : 0;
    double residual = 0;
    for (const auto& p : points) {
        // Measured straight down from the fitted line, so an evenly tilted row leaves no residual.
        const double d = p.y - (my + slope * (p.x - mx));
        residual += d * d;
    }
    return std::sqrt(residual / n);
}

// The rectangle in a level's pixels, clipped to it; empty when nothing is left.
cv::Rect OnLevel(double x0, double y0, double x1, double y1, int level, const cv::Mat& image) {
    // Rounds outwards, so partly covered level pixels count: 5 to 11 across on level 1 becomes 2
    // to 6.
    const double s = 1.0 / (1 << level);
    const int a = std::max(0, int(std::floor(x0 * s))), b = std::max(0, int(std::floor(y0 * s)));
    const int c = std::min(image.cols, int(std::ceil(x1 * s)));
    const int d = std::min(image.rows, int(std::ceil(y1 * s)));
    if (c <= a || d <= b) return {};
    return {a, b, c - a, d - b};
}

double InkFraction(const cv::Mat& mask, const cv::Rect& rect) {
    // A band clipped away at the picture's edge counts as having no ink, which also avoids
    // dividing by zero.
    if (rect.area() == 0) return 0;
    return double(cv::countNonZero(mask(rect))) / rect.area();
}

}  // namespace

RowFeatures MeasureRow(const CharacterRow& row, const std::vector<Glyph>& glyphs,
                       const std::vector<PyramidLevel>& levels) {
    RowFeatures f;
    const double h = row.height;
    f.length = int(row.members.size());
    f.height = h;
    f.level = row.level;
    f.light = row.light;
    const double levelScale = double(1 << row.level);
    int tallest = 0, shortest = 1 << 30;
    std::vector<cv::Point2d> tops, bottoms;
    std::vector<double> gaps;
    for (std::size_t i = 0; i < row.members.size(); ++i) {
        const Glyph& g = glyphs[row.members[i]];
        tallest = std::max(tallest, g.height());
        shortest = std::min(shortest, g.height());
        const double cx = 0.5 * (g.x0 + g.x1);
        tops.emplace_back(cx, g.y0);
        bottoms.emplace_back(cx, g.y1);
        // The gap a joined row was joined across is not one between characters.
        if (i > 0 && int(i) != row.joinedAt) gaps.push_back(g.x0 - glyphs[row.members[i - 1]].x1);
        // Each member adds its part of the mean, so nothing is left to divide after the loop.
        f.meanWidth += g.width() / h / f.length;
        // The area is in level pixels but the box in work pixels. On level 1 a pixel covers 2 x 2
        // work pixels: an area of 30 in a 10 x 20 box is 120 / 200 = 0.6.
        f.meanFill +=
            g.area * levelScale * levelScale / (double(g.width()) * g.height()) / f.length;
    }
    f.heightSpread = (tallest - shortest) / h;
    // The worse of the two lines counts, so ragged tops are not hidden by even bottoms.
    f.misalignment = std::max(LineResidual(tops), LineResidual(bottoms)) / h;
    f.joinGap = row.joinGap;
    double meanGap = 0, gapVariance = 0;
    // Without gaps neither loop runs, and both gap features come out as 0.
    for (double g : gaps) meanGap += g / double(gaps.size());
    for (double g : gaps) gapVariance += (g - meanGap) * (g - meanGap) / double(gaps.size());
    f.gapSpread = std::sqrt(gapVariance) / h;
    f.meanGap = meanGap / h;
    const cv::Mat& work = levels[0].gray;
    // Taken from level 0, whose pixels are the work pixels the row's box is given in.
    f.borderDistance = std::min({row.x0, row.y0, work.cols - row.x1, work.rows - row.y1}) / h;

    const PyramidLevel& level = levels[row.level];
    const cv::Mat& ink = row.light ? level.masks.light : level.masks.dark;
    // The extra fifth of a height brings in some ground from outside the characters' box.
    const cv::Rect around = OnLevel(row.x0 - 0.2 * h, row.y0 - 0.2 * h, row.x1 + 0.2 * h,
                                    row.y1 + 0.2 * h, row.level, level.gray);
    if (around.area() > 0) {
        cv::Mat ground;
        cv::bitwise_not(ink(around), ground);
        cv::Scalar inkMean, inkDeviation, groundMean, groundDeviation;
        cv::meanStdDev(level.gray(around), inkMean, inkDeviation, ink(around));
        cv::meanStdDev(level.gray(around), groundMean, groundDeviation, ground);
        // 5 gray levels added: a perfectly even ground is not infinitely better than a nearly even
        // one.
        f.contrast = std::abs(groundMean[0] - inkMean[0]) / (groundDeviation[0] + 5.0);
    }
    // Both bands start a tenth of a height away from the characters, which keeps their own blurred
    // edges out.
    const cv::Rect above =
        OnLevel(row.x0, row.y0 - 0.5 * h, row.x1, row.y0 - 0.1 * h, row.level, level.gray);
    const cv::Rect below =
        OnLevel(row.x0, row.y1 + 0.1 * h, row.x1, row.y1 + 0.5 * h, row.level, level.gray);
    f.frameInk = 0.5 * (InkFraction(ink, above) + InkFraction(ink, below));

    // Stroke edges: the gray level changes by more than 20 from one pixel to the next along a row.
    const auto strokes = [&](double y0, double y1) {
        const cv::Rect r = OnLevel(row.x0, y0, row.x1, y1, row.level, level.gray);
        if (r.width < 2 || r.height < 1) return 0.0;
        cv::Mat step;
        // Two views of the same band, one column apart, give the differences between side
        // neighbours; this is why a band narrower than 2 pixels is turned away above.
        cv::absdiff(level.gray(cv::Rect(r.x, r.y, r.width - 1, r.height)),
                    level.gray(cv::Rect(r.x + 1, r.y, r.width - 1, r.height)), step);
        return double(cv::countNonZero(step > 20)) / double(step.total());
    };
    // Set against the busier side, so a texture going on at just one side is enough to lower the
    // value, which can fall below 0.
    f.strokeExcess = strokes(row.y0, row.y1) - std::max(strokes(row.y0 - h, row.y0 - 0.3 * h),
                                                        strokes(row.y1 + 0.3 * h, row.y1 + h));
    return f;
}

// Each row is compared from its own side, so results need not be mutual: of two rows with heights
// 20 and 30, only the smaller gets a tallerNearby, log(1.5) or about 0.41.
void AddRowContext(const std::vector<CharacterRow>& rows, std::vector<RowFeatures>& features) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CharacterRow& a = rows[i];
        RowFeatures& f = features[i];
        const double h = a.height;
        const double cx = 0.5 * (a.x0 + a.x1), cy = 0.5 * (a.y0 + a.y1);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (j == i) continue;
            const CharacterRow& b = rows[j];
            // Negative when the boxes are apart in that direction.
            const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const double smallerWidth = std::min(a.x1 - a.x0, b.x1 - b.x0);
            // Much the same row seen on another level or in the other polarity.
            if (b.level != a.level || b.light != a.light) {
                const double smallerArea = std::min(double(a.x1 - a.x0) * (a.y1 - a.y0),
                                                    double(b.x1 - b.x0) * (b.y1 - b.y0));
                // Both signs are tested because two negative overlaps would multiply to a positive
                // area. With boxes of 100 x 20 and 90 x 18, the overlap has to exceed 810 of the
                // smaller one's 1620 pixels.
                if (across > 0 && down > 0 && across * down > 0.5 * smallerArea) ++f.sameRows;
            }
            // Taller characters just above or below, over at least a third of the narrower row.
            if (b.height >= 1.25 * h && across >= smallerWidth / 3) {
                // At most one of the two differences is positive, the one for the side the other
                // row lies on; rows overlapping in height give a negative gap and pass too.
                const double gap = std::max(b.y0 - a.y1, a.y0 - b.y1);
                if (gap < 1.5 * b.height)
                    f.tallerNearby = std::max(f.tallerNearby, std::log(b.height / h));
            }
            // Rows of about the same height around it.
            if (std::abs(b.height - h) <= 0.3 * h &&
                std::abs(0.5 * (b.x0 + b.x1) - cx) < 0.5 * (a.x1 - a.x0) + 3 * h &&
                std::abs(0.5 * (b.y0 + b.y1) - cy) < 3 * h)
                ++f.neighbours;
        }
    }
}

}  // namespace plate::finder
