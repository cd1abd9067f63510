/*
 * Resamples a picture to the frame with exact integer weights. PlanAxis works out which source
 * pixels feed each frame pixel along one direction, Flatten packs that into one array, and Scale
 * applies the column plan through AcrossRows and then the row plan to its sums. The division comes
 * once, at the very end, by the product of both denominators. FootprintInImage goes the other way,
 * from frame pixels to picture pixels.
 */
#include "picture/frame_scaler.h"

#include <algorithm>

namespace plate::picture {

namespace {

// C++ division truncates towards zero, so a negative inexact quotient is lowered by one: -1 / 4
// gives -1, not 0. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && (a < 0)); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

// In each of the three cases the weights of a frame pixel add up to the plan's denominator, which
// keeps a scaled channel within 0..255. Only the shrinking case looks at `reduction`.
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
            // Starts at the decoded pixel that contains `begin`. Shrinking 5 pixels to 2 gives
            // weights 2, 2, 1 on pixels 0 to 2 and then 1, 2, 2 on pixels 2 to 4: the middle pixel
            // is shared.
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
            // The clamp holds the edge pixels. From 2 pixels to 4, q is -2, 2, 6, 10, clamped to
            // 0, 2, 6, 8; the second frame pixel then takes 6/8 of pixel 0 and 2/8 of pixel 1.
            const std::int64_t q =
                std::clamp<std::int64_t>((2 * d + 1) * n - m, 0, 2 * m * (n - 1));
            const std::int64_t s = q / (2 * m), f = q % (2 * m);
            auto& taps = plan.taps[std::size_t(d)];
            taps.push_back({int(s), std::uint32_t(2 * m - f)});
            // At the upper clamp f is 0, so s + 1 never passes the last source pixel.
            if (f != 0) taps.push_back({int(s + 1), std::uint32_t(f)});
        }
    }
    return plan;
}

FlatPlan Flatten(const AxisPlan& plan) {
    FlatPlan flat;
    flat.denominator = plan.denominator;
    // The leading 0 gives `first` one entry more than there are frame pixels, so the last one also
    // finds its end in the next entry.
    flat.first.push_back(0);
    for (const auto& taps : plan.taps) {
        flat.taps.insert(flat.taps.end(), taps.begin(), taps.end());
        flat.first.push_back(std::uint32_t(flat.taps.size()));
    }
    return flat;
}

namespace {

constexpr std::size_t RowSamples = std::size_t{FrameWidth} * 3;

// A source row scaled across: the column-weighted sums of each frame column's three channels.
// Neighbouring frame rows share source rows (the boundary row when shrinking, both rows for a
// long stretch when enlarging), so the last few rows are kept.
class AcrossRows {
  public:
    AcrossRows(const RgbImage& image, const FlatPlan& columns) : image_(image), columns_(columns) {
        for (Slot& slot : slots_) slot.sums.resize(RowSamples);
    }

    // Returns the sums for a source row, computing them only if no slot holds them; otherwise the
    // least recently used slot is overwritten. The pointer is good until its slot is reused, so
    // Scale finishes with one row before asking for the next.
    const std::uint64_t* row(int source) {
        ++clock_;
        Slot* oldest = &slots_[0];
        for (Slot& slot : slots_) {
            if (slot.source == source) {
                slot.used = clock_;
                return slot.sums.data();
            }
            if (slot.used < oldest->used) oldest = &slot;
        }
        oldest->source = source;
        oldest->used = clock_;
        compute(image_.row(source), oldest->sums.data());
        return oldest->sums.data();
    }

  private:
    struct Slot {
        // No row has this number, and a `used` of 0 is older than any clock value handed out, so
        // empty slots are filled before a computed row is dropped.
        int source = -1;
        std::uint64_t used = 0;
        std::vector<std::uint64_t> sums;
    };

    // Leaves the sums undivided, scaled by the column denominator, so that no rounding happens
    // between the two directions.
    void compute(const std::uint8_t* source, std::uint64_t* out) const {
        const AxisTap* taps = columns_.taps.data();
        for (int x = 0; x < FrameWidth; ++x, out += 3) {
            std::uint64_t r = 0, g = 0, b = 0;
            for (std::uint32_t t = columns_.first[std::size_t(x)];
                 t < columns_.first[std::size_t(x) + 1]; ++t) {
                const std::uint8_t* p = source + std::size_t(taps[t].source) * 3;
                const std::uint64_t w = taps[t].weight;
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
        }
    }

    // Both are held by reference and must outlive this object.
    const RgbImage& image_;
    const FlatPlan& columns_;
    Slot slots_[3];
    std::uint64_t clock_ = 0;
};

}  // namespace

namespace {

ColorFrame Scale(const RgbImage& image, const FlatPlan& columns, const FlatPlan& rows) {
    const std::uint64_t denominator = columns.denominator * rows.denominator;
    // Nearest integer with halves upwards: v = 10 over 4 gives (20 + 4) / 8 = 3.
    const auto round = [denominator](std::uint64_t v) {
        return unsigned((2 * v + denominator) / (2 * denominator));
    };

    AcrossRows across(image, columns);
    ColorFrame frame(PlaneSize);
    std::vector<std::uint64_t> sums(RowSamples);
    for (int y = 0; y < FrameHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (std::uint32_t t = rows.first[std::size_t(y)]; t < rows.first[std::size_t(y) + 1];
             ++t) {
            const std::uint64_t* row = across.row(rows.taps[t].source);
            const std::uint64_t w = rows.taps[t].weight;
            for (std::size_t i = 0; i < RowSamples; ++i) sums[i] += w * row[i];
        }
        for (int x = 0; x < FrameWidth; ++x) {
            const std::uint64_t* s = &sums[3 * std::size_t(x)];
            frame[PixelIndex(x, y)] = MakeColor(round(s[0]), round(s[1]), round(s[2]));
        }
    }
    return frame;
}

}  // namespace

ColorFrame ScaleToFrame(const RgbImage& image) {
    return Scale(image, Flatten(PlanAxis(image.width, FrameWidth)),
                 Flatten(PlanAxis(image.height, FrameHeight)));
}

ColorFrame ScaleToFrame(const DecodedImage& decoded) {
    // Nothing was reduced, so the pixels' own size serves for the plans.
    if (decoded.reduction == 1) return ScaleToFrame(decoded.pixels);
    // The plans use the file's own lengths, while their taps index the reduced pixels; passing the
    // reduced lengths would shift the weights whenever a length is not a multiple of the
    // reduction.
    return Scale(decoded.pixels,
                 Flatten(PlanAxis(decoded.fileWidth, FrameWidth, decoded.reduction)),
                 Flatten(PlanAxis(decoded.fileHeight, FrameHeight, decoded.reduction)));
}

// Window ends are inclusive, hence the + 1 before scaling and the - 1 after. At width 1000, frame
// column 1 covers 2.6 to 5.2 and so gives pixels 2 to 5. The result is not clipped to the picture.
PixelWindow FootprintInImage(const PixelWindow& frameWindow, int width, int height) {
    return {FloorDiv(frameWindow.x0 * width, FrameWidth),
            FloorDiv(frameWindow.y0 * height, FrameHeight),
            CeilDiv((frameWindow.x1 + 1) * width, FrameWidth) - 1,
            CeilDiv((frameWindow.y1 + 1) * height, FrameHeight) - 1};
}

}  // namespace plate::picture
