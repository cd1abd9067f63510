#include "finder/plate_finder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "finder/character_rows.h"
#include "finder/glyphs.h"
#include "finder/plate_ground.h"
#include "finder/row_model.h"
#include "finder/row_scoring.h"
#include "finder/work_image.h"

namespace plate::finder {

namespace {

using Clock = std::chrono::steady_clock;

// The work image, half of it and a quarter: characters 10 to 30 pixels high on each level are
// 10 to 120 work pixels high, from a distant car's plate to one that fills the picture.
constexpr int PyramidLevels = 3;

// Adds the time since `start` to `slot` and restarts the clock.
void Lap(Clock::time_point& start, double* slot) {
    const auto now = Clock::now();
    if (slot) *slot += std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
}

// Averages 2 x 2 blocks. An odd last column or row is left out: OpenCV averages exact halves
// in a fast path, while a size that is not an exact half sends it to its general area
// resampler, about ten times slower.
void Halve(const cv::Mat& above, cv::Mat& below) {
    const cv::Size half(std::max(1, above.cols / 2), std::max(1, above.rows / 2));
    const cv::Rect even(0, 0, std::min(above.cols, 2 * half.width),
                        std::min(above.rows, 2 * half.height));
    cv::resize(above(even), below, half, 0, 0, cv::INTER_AREA);
}

// What one thread keeps from picture to picture (see GlyphScratch).
struct Workspace {
    cv::Mat blocks;
    std::vector<PyramidLevel> levels = std::vector<PyramidLevel>(PyramidLevels);
    GlyphScratch scratch;
    std::vector<Glyph> glyphs;
};

struct Scored {
    double x0, y0, x1, y1;  // work pixels
    double score;
};

double Overlap(const Scored& a, const Scored& b) {
    const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    if (w <= 0 || h <= 0) return 0;
    const double common = w * h;
    const double smaller = std::min((a.x1 - a.x0) * (a.y1 - a.y0), (b.x1 - b.x0) * (b.y1 - b.y0));
    // Relative to the smaller box, so that a part of a row does not survive beside the row.
    return common / smaller;
}

Box ToPicture(const Scored& s, const WorkImage& work, const GrayView& picture) {
    Box box;
    box.x0 = std::clamp(int(std::floor(s.x0 * work.scaleX)), 0, picture.width - 1);
    box.y0 = std::clamp(int(std::floor(s.y0 * work.scaleY)), 0, picture.height - 1);
    box.x1 = std::clamp(int(std::ceil(s.x1 * work.scaleX)), box.x0 + 1, picture.width);
    box.y1 = std::clamp(int(std::ceil(s.y1 * work.scaleY)), box.y0 + 1, picture.height);
    box.score = s.score;
    return box;
}

// The rows of the picture in work pixels, margins included, each with its features and score.
struct Weighed {
    std::vector<Scored> boxes;
    std::vector<RowFeatures> features;
    WorkImage work;
};

Weighed WeighRows(const GrayView& picture, FinderTimings* timings) {
    auto start = Clock::now();
    thread_local Workspace space;
    std::vector<PyramidLevel>& levels = space.levels;
    Weighed weighed;
    weighed.work = MakeWorkImage(picture, levels[0].gray, space.blocks);
    for (int level = 1; level < PyramidLevels; ++level)
        Halve(levels[level - 1].gray, levels[level].gray);
    Lap(start, timings ? &timings->workImage : nullptr);

    std::vector<Glyph>& glyphs = space.glyphs;
    std::vector<CharacterRow> rows;
    // A picture that gives no row at all at the usual offset is looked at once more with the
    // lower one: a dim plate (a night picture) whose strokes break apart at the usual offset.
    for (const int offset : {ThresholdOffset, DimThresholdOffset}) {
        glyphs.clear();
        for (int level = 0; level < int(levels.size()); ++level)
            FindGlyphs(levels[level].gray, level, offset, glyphs, levels[level].masks,
                       space.scratch);
        Lap(start, timings ? &timings->glyphs : nullptr);
        rows = GroupRows(glyphs);
        Lap(start, timings ? &timings->rows : nullptr);
        if (!rows.empty()) break;
    }

    weighed.features.reserve(rows.size());
    for (const CharacterRow& row : rows)
        weighed.features.push_back(MeasureRow(row, glyphs, levels));
    AddRowContext(rows, weighed.features);
    weighed.boxes.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CharacterRow& row = rows[i];
        const PlateMargins m = MeasureMargins(row, levels[row.level]);
        weighed.boxes.push_back({row.x0 - m.left, row.y0 - m.top, row.x1 + m.right,
                                 row.y1 + m.bottom, ScoreRow(weighed.features[i])});
    }
    Lap(start, timings ? &timings->scoring : nullptr);
    return weighed;
}

}  // namespace

std::vector<Box> FindPlates(const GrayView& picture, int maxPlates, FinderTimings* timings) {
    if (!picture.pixels || picture.width < 1 || picture.height < 1 || maxPlates < 1) return {};
    Weighed weighed = WeighRows(picture, timings);
    auto start = Clock::now();
    std::vector<Scored>& candidates = weighed.boxes;
    std::sort(candidates.begin(), candidates.end(),
              [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<Scored> kept;
    for (const Scored& c : candidates) {
        if (int(kept.size()) >= maxPlates) break;
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const Scored& k) { return Overlap(k, c) > 0.5; }))
            kept.push_back(c);
    }
    std::vector<Box> boxes;
    for (const Scored& s : kept) boxes.push_back(ToPicture(s, weighed.work, picture));
    Lap(start, timings ? &timings->scoring : nullptr);
    return boxes;
}

std::vector<RowCandidate> FindRowCandidates(const GrayView& picture) {
    if (!picture.pixels || picture.width < 1 || picture.height < 1) return {};
    const Weighed weighed = WeighRows(picture, nullptr);
    std::vector<RowCandidate> candidates;
    for (std::size_t i = 0; i < weighed.boxes.size(); ++i)
        candidates.push_back(
            {ToPicture(weighed.boxes[i], weighed.work, picture), weighed.features[i]});
    return candidates;
}

void KeepToCallingThread() { cv::setNumThreads(1); }

}  // namespace plate::finder
