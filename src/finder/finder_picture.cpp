/*
 * Decodes a picture row by row into a gray one, shrinking it on the way. The decoder calls start
 * once, then for each row asks rowBuffer where to write and calls rowDone, which converts the row
 * to gray and either stores it or adds it to the sums of its block row. The row counter ties these
 * together: it picks the target row, closes a block row and tells at the end whether the picture
 * is complete.
 */
#include "finder/finder_picture.h"

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "finder/plate_finder.h"
#include "finder/work_image.h"
#include "picture/image_error.h"
#include "picture/image_file.h"

namespace plate::finder {

void FinderRowSink::start(const picture::RowGeometry& geometry) {
    width_ = geometry.width;
    height_ = geometry.height;
    channels_ = geometry.channels;
    block_ = WholeBlockSide(width_, height_);
    row_ = 0;
    out_.fileWidth = geometry.fileWidth;
    out_.fileHeight = geometry.fileHeight;
    // A decoder reduction of 2 and blocks of 3 make 6 file pixels per gray pixel.
    out_.scale = geometry.reduction * block_;
    out_.gray.width = width_ / block_;
    out_.gray.height = height_ / block_;
    out_.gray.pixels.resize(std::size_t(out_.gray.width) * std::size_t(out_.gray.height));
    decoded_.resize(std::size_t(width_) * std::size_t(channels_));
    if (channels_ != 1) gray_.resize(std::size_t(width_));
    // Zeroed here because rowDone only adds to the sums; left empty when nothing is averaged.
    sums_.assign(block_ > 1 ? std::size_t(out_.gray.width) : 0, 0);
}

std::uint8_t* FinderRowSink::rowBuffer() {
    // Gray rows of a picture that is not averaged go straight to their place.
    if (channels_ == 1 && block_ == 1 && row_ < height_)
        return out_.gray.pixels.data() + std::size_t(row_) * std::size_t(width_);
    // Also serves a row beyond the promised height, which must not be written into the result.
    return decoded_.data();
}

void FinderRowSink::rowDone() {
    if (row_ >= height_) return;  // a decoder never gives more, but a sink must not overrun
    const int y = row_++;
    const std::uint8_t* gray = decoded_.data();
    if (channels_ != 1) {
        const cv::Mat rgb(1, width_, CV_8UC3, decoded_.data());
        cv::Mat row(1, width_, CV_8UC1, gray_.data());
        cv::cvtColor(rgb, row, cv::COLOR_RGB2GRAY);
        gray = gray_.data();
    }
    if (block_ == 1) {
        // A gray row was already decoded into its place by rowBuffer; only a converted one needs
        // copying.
        if (channels_ != 1)
            std::memcpy(out_.gray.pixels.data() + std::size_t(y) * std::size_t(width_), gray,
                        std::size_t(width_));
        return;
    }
    const int blockRow = y / block_;
    if (blockRow >= out_.gray.height) return;  // the last rows that fill no whole block
    const int columns = out_.gray.width;
    for (int bx = 0; bx < columns; ++bx) {
        const std::uint8_t* p = gray + std::size_t(bx) * block_;
        std::uint32_t sum = 0;
        for (int i = 0; i < block_; ++i) sum += p[i];
        sums_[bx] += sum;
    }
    if (y % block_ != block_ - 1) return;
    const std::uint32_t area = std::uint32_t(block_) * std::uint32_t(block_);
    std::uint8_t* target = out_.gray.pixels.data() + std::size_t(blockRow) * std::size_t(columns);
    for (int bx = 0; bx < columns; ++bx) {
        // Rounds to nearest: with blocks of 2, a sum of 10 gives (10 + 2) / 4 = 3.
        target[bx] = std::uint8_t((sums_[bx] + area / 2) / area);
        sums_[bx] = 0;
    }
}

void DecodeForFinder(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs,
                     FinderPicture& out) {
    FinderRowSink sink(out);
    picture::DecodeImageRows(bytes, reduceLargeJpegs, sink);
    // By now `out` has its full size and may hold some rows, so a caller that catches this must
    // not use it.
    if (!sink.complete()) throw picture::ImageError("damaged picture: rows missing");
}

void ReadForFinder(const std::filesystem::path& path, bool reduceLargeJpegs, FinderPicture& out) {
    thread_local std::vector<std::uint8_t> buffer;
    DecodeForFinder(picture::ReadPictureBytes(path, buffer), reduceLargeJpegs, out);
}

std::size_t FinderRowSink::heldBytes() const {
    // Capacities rather than sizes, since a reused vector keeps its larger memory.
    return decoded_.capacity() + gray_.capacity() + sums_.capacity() * sizeof(std::uint32_t) +
           out_.gray.pixels.capacity();
}

}  // namespace plate::finder
