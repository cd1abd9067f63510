#include "python/gray_file.h"

#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/row_sink.h"

namespace plate::python {

namespace {

// The decoder's rows, gray when it gives them so, otherwise converted as finder::FinderRowSink
// converts them: the same levels the finder's own sink averages.
class GraySink : public picture::RowSink {
  public:
    explicit GraySink(finder::GrayPicture& out) : out_(out) {}
    bool takesGray() const override { return true; }
    void start(const picture::RowGeometry& geometry) override {
        out_.width = geometry.width;
        out_.height = geometry.height;
        channels_ = geometry.channels;
        row_ = 0;
        out_.pixels.resize(std::size_t(out_.width) * std::size_t(out_.height));
        if (channels_ != 1) colour_.resize(std::size_t(out_.width) * std::size_t(channels_));
    }
    std::uint8_t* rowBuffer() override {
        if (channels_ == 1 && row_ < out_.height) return rowOf(row_);
        return colour_.data();
    }
    void rowDone() override {
        if (row_ >= out_.height) return;  // a decoder never gives more, but a sink must not overrun
        const int y = row_++;
        if (channels_ == 1) return;
        const cv::Mat rgb(1, out_.width, CV_8UC3, colour_.data());
        cv::Mat gray(1, out_.width, CV_8UC1, rowOf(y));
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    }
    std::size_t heldBytes() const override { return out_.pixels.capacity() + colour_.capacity(); }
    bool complete() const { return row_ == out_.height; }

  private:
    std::uint8_t* rowOf(int y) {
        return out_.pixels.data() + std::size_t(y) * std::size_t(out_.width);
    }

    finder::GrayPicture& out_;
    int channels_ = 3;
    int row_ = 0;
    std::vector<std::uint8_t> colour_;
};

}  // namespace

finder::GrayPicture ReadGrayFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    finder::GrayPicture gray;
    GraySink sink(gray);
    picture::DecodeImageRows(picture::ReadPictureBytes(path, bytes), /*reduceLargeJpegs=*/false,
                             sink);
    if (!sink.complete()) throw picture::ImageError("damaged picture: rows missing");
    return gray;
}

}  // namespace plate::python
