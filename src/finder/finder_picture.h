// A picture file read for the finder alone: gray straight from the decoder, and a large picture
// averaged over whole blocks as its rows arrive, so that the finder's own copy is never much
// larger than its work image, whatever the file's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "finder/gray_picture.h"
#include "localize/box.h"
#include "picture/row_sink.h"

namespace plate::finder {

struct FinderPicture {
    GrayPicture gray;
    int fileWidth = 0;
    int fileHeight = 0;
    // File pixels per gray pixel, across and down: the JPEG decoder's reduction times the side
    // of the blocks averaged. The last columns and rows that fill no whole block are left out
    // (fewer than `scale`).
    int scale = 1;
};

// Where the decoder's rows go for the finder: converted to gray (OpenCV's Rec. 601 luma, as
// ToGray) unless they come gray, and averaged over WholeBlockSide(...) blocks of the decoded
// size. Memory: the result, one decoded row and a row of block sums.
class FinderRowSink : public picture::RowSink {
  public:
    explicit FinderRowSink(FinderPicture& out) : out_(out) {}
    bool takesGray() const override { return true; }
    void start(const picture::RowGeometry& geometry) override;
    std::uint8_t* rowBuffer() override;
    void rowDone() override;
    // Whether every row the geometry promised has arrived.
    bool complete() const { return row_ == height_; }
    // What the decoder's memory accounting counts for this sink: its rows and the result.
    std::size_t heldBytes() const override;

  private:
    FinderPicture& out_;
    int width_ = 0, height_ = 0, channels_ = 3, block_ = 1;
    int row_ = 0;                        // rows received
    std::vector<std::uint8_t> decoded_;  // one row as the decoder gives it
    std::vector<std::uint8_t> gray_;     // that row in gray
    std::vector<std::uint32_t> sums_;    // of the block row being gathered
};

// Decodes a picture file's bytes for the finder into `out` (its memory reused), large JPEGs
// reduced by the decoder when `reduceLargeJpegs` (as picture::DecodeImage). Throws ImageError.
void DecodeForFinder(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs,
                     FinderPicture& out);

// A picture file read and decoded for the finder (see picture::ReadPictureBytes for what is
// refused). The file's bytes are read into a buffer that the calling thread keeps for its next
// picture. Throws ImageError.
void ReadForFinder(const std::filesystem::path& path, bool reduceLargeJpegs, FinderPicture& out);

// Boxes of the gray pixels reach the file's own pixels through localize::WorkToPicture with the
// picture's scale, as localize::CharacterRowLocalizer maps them.

}  // namespace plate::finder
