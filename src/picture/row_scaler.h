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
// A picture of fewer rows than the frame is taken the other way round: each decoded row is scaled
// across first, to the frame's width, and the frame rows are weighed down from those. Enlarged
// rows keep many frame rows open at each decoded row (all 288 of them for a picture of one row),
// whose sums at the picture's width would grow with it (226 MB for one row of 65,535 pixels);
// across first, two decoded rows at the frame's width are all that is held, and there are fewer
// decoded rows than frame rows to scale across.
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
    // The bytes the scaler's buffers hold, its plans included: all that it keeps for a picture.
    std::size_t heldBytes() const override;

  private:
    void finishFrameRow(int frameRow);
    void finishFrameRowFromAcross(int frameRow);

    ColorFrame* frame_ = nullptr;
    RowGeometry geometry_;
    bool direct_ = false;       // 384 x 288: pixel for pixel
    bool acrossFirst_ = false;  // fewer rows than the frame: each decoded row across first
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
    // Across first: the frame rows' taps, and the decoded rows scaled across, decoded row s in
    // slot s % acrossRows_ of FrameWidth x 3 sums.
    FlatPlan rows_;
    int acrossRows_ = 1;
    std::vector<std::uint32_t> acrossSums_;
};

}  // namespace plate::picture
