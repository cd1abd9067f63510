#include "picture/row_scaler.h"

#include <algorithm>
#include <string>

#include "picture/image_error.h"
#include "picture/row_kernels.h"

namespace plate::picture {

void RowScaler::start(const RowGeometry& geometry) {
    geometry_ = geometry;
    nextRow_ = 0;
    nextFrameRow_ = 0;
    frame_->resize(PlaneSize);
    row_.resize(std::size_t(geometry.width) * 3);
    direct_ =
        geometry.reduction == 1 && geometry.width == FrameWidth && geometry.height == FrameHeight;
    if (direct_) return;

    // ScaleToFrame's plans for the same picture, the rows' plan turned around.
    const FlatPlan columns = Flatten(PlanAxis(geometry.fileWidth, FrameWidth, geometry.reduction));
    columns_ = MakeEvenTaps(columns);
    const FlatPlan rows = Flatten(PlanAxis(geometry.fileHeight, FrameHeight, geometry.reduction));
    denominator_ = columns.denominator * rows.denominator;
    firstSource_.assign(FrameHeight, geometry.height);
    lastSource_.assign(FrameHeight, -1);
    for (int y = 0; y < FrameHeight; ++y)
        for (std::uint32_t t = rows.first[std::size_t(y)]; t < rows.first[std::size_t(y) + 1];
             ++t) {
            const int source = rows.taps[t].source;
            firstSource_[std::size_t(y)] = std::min(firstSource_[std::size_t(y)], source);
            lastSource_[std::size_t(y)] = std::max(lastSource_[std::size_t(y)], source);
        }

    acrossFirst_ = geometry.height < FrameHeight;
    if (acrossFirst_) {
        // A frame row needs its decoded rows from the first to the last (two when enlarging),
        // and the later frame rows only later ones: that many slots are never overwritten early.
        acrossRows_ = 1;
        for (int y = 0; y < FrameHeight; ++y)
            acrossRows_ = std::max(acrossRows_,
                                   lastSource_[std::size_t(y)] - firstSource_[std::size_t(y)] + 1);
        acrossSums_.resize(std::size_t(acrossRows_) * FrameWidth * 3);
        rows_ = rows;
        return;
    }

    firstEntry_.assign(std::size_t(geometry.height) + 1, 0);
    for (const AxisTap& tap : rows.taps) ++firstEntry_[std::size_t(tap.source) + 1];
    for (std::size_t s = 1; s < firstEntry_.size(); ++s) firstEntry_[s] += firstEntry_[s - 1];
    entries_.resize(rows.taps.size());
    std::vector<std::uint32_t> fill(firstEntry_.begin(), firstEntry_.end() - 1);
    for (int y = 0; y < FrameHeight; ++y)
        for (std::uint32_t t = rows.first[std::size_t(y)]; t < rows.first[std::size_t(y) + 1];
             ++t) {
            const AxisTap& tap = rows.taps[t];
            entries_[fill[std::size_t(tap.source)]++] = {y, tap.weight};
        }
    // Both ends move down with the frame row, so the rows open at a decoded row are consecutive:
    // those from the first one not yet finished to the last one started.
    openRows_ = 1;
    for (int y = 0, finished = 0; y < FrameHeight; ++y) {
        while (lastSource_[std::size_t(finished)] < firstSource_[std::size_t(y)]) ++finished;
        openRows_ = std::max(openRows_, y - finished + 1);
    }
    // ScaleAcross reads one sum past a row's last.
    columnSums_.resize(std::size_t(openRows_) * row_.size() + 1);
}

void RowScaler::rowDone() {
    const int source = nextRow_++;
    if (direct_) {
        PackRgb(row_.data(), frame_->data() + PixelIndex(0, source), FrameWidth);
        return;
    }
    if (acrossFirst_) {
        SumAcross(row_.data(), columns_,
                  acrossSums_.data() + std::size_t(source % acrossRows_) * FrameWidth * 3);
        while (nextFrameRow_ < FrameHeight && lastSource_[std::size_t(nextFrameRow_)] == source)
            finishFrameRowFromAcross(nextFrameRow_++);
        return;
    }
    // A frame row's sums stay below 2^24 (its row weights add up to at most 65,535), so they are
    // formed in 32 bits; its first decoded row sets them, which spares clearing them.
    const int samples = int(row_.size());
    for (std::uint32_t e = firstEntry_[std::size_t(source)];
         e < firstEntry_[std::size_t(source) + 1]; ++e) {
        const int y = entries_[e].frameRow;
        std::uint32_t* sums = columnSums_.data() + std::size_t(y % openRows_) * row_.size();
        if (source == firstSource_[std::size_t(y)])
            SetWeightedRow(row_.data(), entries_[e].weight, sums, samples);
        else
            AddWeightedRow(row_.data(), entries_[e].weight, sums, samples);
    }
    while (nextFrameRow_ < FrameHeight && lastSource_[std::size_t(nextFrameRow_)] == source)
        finishFrameRow(nextFrameRow_++);
}

void RowScaler::finishFrameRow(int frameRow) {
    ScaleAcross(columnSums_.data() + std::size_t(frameRow % openRows_) * row_.size(), columns_,
                FrameRounding(denominator_), frame_->data() + PixelIndex(0, frameRow));
}

void RowScaler::finishFrameRowFromAcross(int frameRow) {
    // Across sums below 2^24 weighted by row weights below 2^16: 64 bits, as ScaleToFrame's.
    const FrameRounding round(denominator_);
    const std::uint32_t begin = rows_.first[std::size_t(frameRow)];
    const std::uint32_t end = rows_.first[std::size_t(frameRow) + 1];
    ColorValue* out = frame_->data() + PixelIndex(0, frameRow);
    for (int x = 0; x < FrameWidth; ++x) {
        std::uint64_t channel[3] = {0, 0, 0};
        for (std::uint32_t t = begin; t < end; ++t) {
            const std::uint32_t* sums =
                acrossSums_.data() +
                (std::size_t(rows_.taps[t].source % acrossRows_) * FrameWidth + std::size_t(x)) * 3;
            const std::uint64_t weight = rows_.taps[t].weight;
            for (int c = 0; c < 3; ++c) channel[c] += weight * sums[c];
        }
        out[x] = MakeColor(round(channel[0]), round(channel[1]), round(channel[2]));
    }
}

std::size_t RowScaler::heldBytes() const {
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return bytes(columns_.sampleOffsets) + bytes(columns_.weights) + bytes(firstEntry_) +
           bytes(entries_) + bytes(firstSource_) + bytes(lastSource_) + bytes(row_) +
           bytes(columnSums_) + bytes(rows_.first) + bytes(rows_.taps) + bytes(acrossSums_);
}

void RowScaler::finish() {
    if (nextRow_ != geometry_.height)
        throw ImageError("picture ended after " + std::to_string(nextRow_) + " of " +
                         std::to_string(geometry_.height) + " rows");
}

}  // namespace plate::picture
