#include "picture/row_scaler.h"

#include <algorithm>
#include <string>

#include "picture/image_error.h"
#include "picture/pixel_order.h"

namespace plate::picture {

namespace {

constexpr std::size_t RowSamples = std::size_t{FrameWidth} * 3;

}  // namespace

void RowScaler::start(const RowGeometry& geometry) {
    geometry_ = geometry;
    nextRow_ = 0;
    frame_->resize(PlaneSize);
    row_.resize(std::size_t(geometry.width) * 3);
    direct_ =
        geometry.reduction == 1 && geometry.width == FrameWidth && geometry.height == FrameHeight;
    if (direct_) return;

    // ScaleToFrame's plans for the same picture, the rows' plan turned around.
    columns_ = Flatten(PlanAxis(geometry.fileWidth, FrameWidth, geometry.reduction));
    const FlatPlan rows = Flatten(PlanAxis(geometry.fileHeight, FrameHeight, geometry.reduction));
    denominator_ = columns_.denominator * rows.denominator;
    firstEntry_.assign(std::size_t(geometry.height) + 1, 0);
    for (const AxisTap& tap : rows.taps) ++firstEntry_[std::size_t(tap.source) + 1];
    for (std::size_t s = 1; s < firstEntry_.size(); ++s) firstEntry_[s] += firstEntry_[s - 1];
    entries_.resize(rows.taps.size());
    std::vector<std::uint32_t> fill(firstEntry_.begin(), firstEntry_.end() - 1);
    for (int y = 0; y < FrameHeight; ++y)
        for (std::uint32_t t = rows.first[std::size_t(y)]; t < rows.first[std::size_t(y) + 1]; ++t)
            entries_[fill[std::size_t(rows.taps[t].source)]++] = {y, rows.taps[t].weight};
    across_.resize(RowSamples);
    sums_.assign(RowSamples * FrameHeight, 0);
}

void RowScaler::rowDone() {
    const int source = nextRow_++;
    if (direct_) {
        PackRgb(row_.data(), frame_->data() + PixelIndex(0, source), FrameWidth);
        return;
    }
    const std::uint32_t begin = firstEntry_[std::size_t(source)];
    const std::uint32_t end = firstEntry_[std::size_t(source) + 1];
    if (begin == end) return;  // a row that no frame pixel covers (none when shrinking)

    // A row's sums across stay below 2^24 (the column weights add up to at most 65,535), so
    // they are formed in 32 bits; the frame sums, weighted once more, need 64. The widening
    // multiply-add below is one the compiler vectorizes.
    const AxisTap* taps = columns_.taps.data();
    std::uint32_t* out = across_.data();
    for (int x = 0; x < FrameWidth; ++x, out += 3) {
        std::uint32_t r = 0, g = 0, b = 0;
        for (std::uint32_t t = columns_.first[std::size_t(x)];
             t < columns_.first[std::size_t(x) + 1]; ++t) {
            const std::uint8_t* p = row_.data() + std::size_t(taps[t].source) * 3;
            const std::uint32_t w = taps[t].weight;
            r += w * p[0];
            g += w * p[1];
            b += w * p[2];
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
    for (std::uint32_t e = begin; e < end; ++e) {
        std::uint64_t* sums = sums_.data() + std::size_t(entries_[e].frameRow) * RowSamples;
        const std::uint32_t w = std::uint32_t(entries_[e].weight);
        const std::uint32_t* across = across_.data();
        for (std::size_t i = 0; i < RowSamples; ++i)
            sums[i] += std::uint64_t(w) * std::uint64_t(across[i]);
    }
}

void RowScaler::finish() {
    if (nextRow_ != geometry_.height)
        throw ImageError("picture ended after " + std::to_string(nextRow_) + " of " +
                         std::to_string(geometry_.height) + " rows");
    if (direct_) return;
    const FrameRounding round(denominator_);
    ColorValue* out = frame_->data();
    for (std::size_t i = 0; i < PlaneSize; ++i) {
        const std::uint64_t* s = &sums_[3 * i];
        out[i] = MakeColor(round(s[0]), round(s[1]), round(s[2]));
    }
}

}  // namespace plate::picture
