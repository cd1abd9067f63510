#include "picture/frame_scaler.h"

#include <algorithm>

namespace plate::picture {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && (a < 0)); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

AxisPlan PlanAxis(int sourceLength, int frameLength, int reduction) {
    const std::int64_t n = sourceLength;
    const std::int64_t m = frameLength;
    const std::int64_t r = reduction;
    AxisPlan plan;
    plan.taps.resize(std::size_t(frameLength));
    if (n == m) {
        for (int d = 0; d < frameLength; ++d) plan.taps[std::size_t(d)] = {{d, 1}};
    } else if (n > m) {
        // In units of 1/m source pixel: frame pixel d covers [d n, (d + 1) n), decoded pixel s
        // covers [s r m, min((s + 1) r, n) m). The decoded pixels tile [0, n m), so the
        // weights of each frame pixel add up to n.
        plan.denominator = std::uint64_t(n);
        for (std::int64_t d = 0; d < m; ++d) {
            const std::int64_t begin = d * n, end = (d + 1) * n;
            for (std::int64_t s = begin / (r * m); s * r * m < end; ++s) {
                const std::int64_t overlap =
                    std::min(end, std::min((s + 1) * r, n) * m) - std::max(begin, s * r * m);
                plan.taps[std::size_t(d)].push_back({int(s), std::uint32_t(overlap)});
            }
        }
    } else {
        // In units of 1/(2m) source pixel the centre of frame pixel d lies at (2d + 1) n - m from
        // the centre of source pixel 0.
        plan.denominator = std::uint64_t(2 * m);
        for (std::int64_t d = 0; d < m; ++d) {
            const std::int64_t q =
                std::clamp<std::int64_t>((2 * d + 1) * n - m, 0, 2 * m * (n - 1));
            const std::int64_t s = q / (2 * m), f = q % (2 * m);
            auto& taps = plan.taps[std::size_t(d)];
            taps.push_back({int(s), std::uint32_t(2 * m - f)});
            if (f != 0) taps.push_back({int(s + 1), std::uint32_t(f)});
        }
    }
    return plan;
}

FlatPlan Flatten(const AxisPlan& plan) {
    FlatPlan flat;
    flat.denominator = plan.denominator;
    flat.first.push_back(0);
    for (const auto& taps : plan.taps) {
        flat.taps.insert(flat.taps.end(), taps.begin(), taps.end());
        flat.first.push_back(std::uint32_t(flat.taps.size()));
    }
    return flat;
}

namespace {

// Each frame row is made in two steps: first the source rows it covers are added up, every
// sample weighted by its row's weight ("down"), then the columns of that sum are weighed across.
// Taking the rows first makes the inner loop a plain multiply-add over a whole row, which the
// compiler vectorizes, and leaves the tap-by-tap work across to one row per frame row instead
// of one per source row. The sums are exact integers, so the order of the additions cannot
// change them: the frame is the same, bit for bit, as weighing across first.
//
// Bounds: a direction's weights add up to its denominator (n when shrinking, 2m when
// enlarging), at most 65,535, so a "down" sum stays below 65,535 x 255 < 2^24 and fits 32 bits;
// the full sum below 2^16 x 2^24 = 2^40 fits 64.

// down[i] = weight * row[i] (the first row) or down[i] += weight * row[i] (the others) for the
// `count` samples of a source row.
void AddWeightedRow(const std::uint8_t* row, std::size_t count, std::uint32_t weight,
                    std::uint32_t* down, bool first) {
    if (first)
        for (std::size_t i = 0; i < count; ++i) down[i] = weight * std::uint32_t(row[i]);
    else
        for (std::size_t i = 0; i < count; ++i) down[i] += weight * std::uint32_t(row[i]);
}

// One frame row from the rows' weighted sum: across by the column taps, rounded once.
void FinishRow(const std::uint32_t* down, const FlatPlan& columns, std::uint64_t denominator,
               ColorValue* out) {
    const FrameRounding round(denominator);
    const AxisTap* taps = columns.taps.data();
    for (int x = 0; x < FrameWidth; ++x) {
        std::uint64_t r = 0, g = 0, b = 0;
        for (std::uint32_t t = columns.first[std::size_t(x)]; t < columns.first[std::size_t(x) + 1];
             ++t) {
            const std::uint32_t* p = down + std::size_t(taps[t].source) * 3;
            const std::uint64_t w = taps[t].weight;
            r += w * p[0];
            g += w * p[1];
            b += w * p[2];
        }
        out[x] = MakeColor(round(r), round(g), round(b));
    }
}

void Scale(const RgbImage& image, const FlatPlan& columns, const FlatPlan& rows,
           ColorFrame& frame) {
    const std::uint64_t denominator = columns.denominator * rows.denominator;
    const std::size_t samples = std::size_t(image.width) * 3;
    std::vector<std::uint32_t> down(samples);
    frame.resize(PlaneSize);  // every pixel is written below
    for (int y = 0; y < FrameHeight; ++y) {
        const std::uint32_t begin = rows.first[std::size_t(y)];
        for (std::uint32_t t = begin; t < rows.first[std::size_t(y) + 1]; ++t)
            AddWeightedRow(image.row(rows.taps[t].source), samples, rows.taps[t].weight,
                           down.data(), t == begin);
        FinishRow(down.data(), columns, denominator, frame.data() + PixelIndex(0, y));
    }
}

}  // namespace

ColorFrame ScaleToFrame(const RgbImage& image) {
    ColorFrame frame;
    Scale(image, Flatten(PlanAxis(image.width, FrameWidth)),
          Flatten(PlanAxis(image.height, FrameHeight)), frame);
    return frame;
}

ColorFrame ScaleToFrame(const DecodedImage& decoded) {
    ColorFrame frame;
    ScaleToFrame(decoded, frame);
    return frame;
}

void ScaleToFrame(const DecodedImage& decoded, ColorFrame& frame) {
    const RgbImage& image = decoded.pixels;
    if (decoded.reduction == 1 && image.width == FrameWidth && image.height == FrameHeight) {
        // Pixel for pixel: what the plans' single taps of weight 1 give, without the sums.
        frame.resize(PlaneSize);
        const std::uint8_t* p = image.samples.data();
        for (std::size_t i = 0; i < PlaneSize; ++i, p += 3) frame[i] = MakeColor(p[0], p[1], p[2]);
        return;
    }
    Scale(decoded.pixels, Flatten(PlanAxis(decoded.fileWidth, FrameWidth, decoded.reduction)),
          Flatten(PlanAxis(decoded.fileHeight, FrameHeight, decoded.reduction)), frame);
}

PixelWindow FootprintInImage(const PixelWindow& frameWindow, int width, int height) {
    return {FloorDiv(frameWindow.x0 * width, FrameWidth),
            FloorDiv(frameWindow.y0 * height, FrameHeight),
            CeilDiv((frameWindow.x1 + 1) * width, FrameWidth) - 1,
            CeilDiv((frameWindow.y1 + 1) * height, FrameHeight) - 1};
}

}  // namespace plate::picture
