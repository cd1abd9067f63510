// The frame's scaler fed row by row, as a decoder delivers the rows: the same frame, bit for bit,
// as ScaleToFrame of the whole picture, holding a few rows of the picture instead of all of them.
//
// Every decoded row is weighted into the column sums of the frame rows it enters, at the
// picture's width; once a frame row's last decoded row is in, its sums are scaled across and
// rounded into the frame. The sums are exact integers, so the order of the additions does not
// matter and each channel is rounded once, as ScaleToFrame does. Only the frame rows that are
// still open have sums (two or three when shrinking), so that they stay in the cache. A picture of
// exactly 384 x 288 goes into the frame pixel for pixel, without the sums.
//
// One scaler serves any number of pictures in turn; its buffers are kept between them.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/frame_scaler.h"
#include "picture/row_kernels.h"
#include "picture/row_sink.h"
#include "plate/frame.h"

namespace plate::picture {

class RowScaler : public RowSink {
  public:
    // The frame that the following picture's rows go into; it gets PlaneSize colours.
    void target(ColorFrame& frame) { frame_ = &frame; }

    void start(const RowGeometry& geometry) override;
    std::uint8_t* rowBuffer() override { return row_.data(); }
    void rowDone() override;
    // Rounds the sums into the frame. Throws ImageError when rows are missing.
    void finish();

    const RowGeometry& geometry() const { return geometry_; }

  private:
    void finishFrameRow(int frameRow);

    ColorFrame* frame_ = nullptr;
    RowGeometry geometry_;
    bool direct_ = false;  // 384 x 288: pixel for pixel
    int nextRow_ = 0;
    int nextFrameRow_ = 0;  // frame rows before it are in the frame
    EvenTaps columns_;
    std::uint64_t denominator_ = 1;
    // The frame rows each decoded row enters: entries[firstEntry[s] ... firstEntry[s + 1]).
    struct Entry {
        int frameRow = 0;
        std::uint32_t weight = 0;
    };
    std::vector<std::uint32_t> firstEntry_;
    std::vector<Entry> entries_;
    // Each frame row's first and last decoded row.
    std::vector<int> firstSource_, lastSource_;
    // Frame rows open at once at most: frame row y keeps its sums in slot y % openRows_.
    int openRows_ = 1;
    std::vector<std::uint8_t> row_;          // the decoded row being delivered
    std::vector<std::uint32_t> columnSums_;  // openRows_ x width x 3
};

}  // namespace plate::picture
