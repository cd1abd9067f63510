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
    firstEntry_.assign(std::size_t(geometry.height) + 1, 0);
    for (const AxisTap& tap : rows.taps) ++firstEntry_[std::size_t(tap.source) + 1];
    for (std::size_t s = 1; s < firstEntry_.size(); ++s) firstEntry_[s] += firstEntry_[s - 1];
    entries_.resize(rows.taps.size());
    std::vector<std::uint32_t> fill(firstEntry_.begin(), firstEntry_.end() - 1);
    firstSource_.assign(FrameHeight, geometry.height);
    lastSource_.assign(FrameHeight, -1);
    for (int y = 0; y < FrameHeight; ++y)
        for (std::uint32_t t = rows.first[std::size_t(y)]; t < rows.first[std::size_t(y) + 1];
             ++t) {
            const AxisTap& tap = rows.taps[t];
            entries_[fill[std::size_t(tap.source)]++] = {y, tap.weight};
            firstSource_[std::size_t(y)] = std::min(firstSource_[std::size_t(y)], tap.source);
            lastSource_[std::size_t(y)] = std::max(lastSource_[std::size_t(y)], tap.source);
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

void RowScaler::finish() {
    if (nextRow_ != geometry_.height)
        throw ImageError("picture ended after " + std::to_string(nextRow_) + " of " +
                         std::to_string(geometry_.height) + " rows");
}

}  // namespace plate::picture
