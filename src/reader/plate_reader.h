// The plate reader: a gray picture and a box in, the registration out (reading.h), from an ONNX
// model run by OpenCV's dnn module on the calling thread. docs/READER.md says what the model
// takes and gives, and what the confidences mean.
#pragma once

#include <filesystem>
#include <memory>

#include "finder/gray_view.h"
#include "localize/box.h"
#include "reader/reading.h"
#include "reader/region_formats.h"

namespace plate::reader {

inline constexpr int DefaultAlternativeCount = 5;

struct ReadOptions {
    // Widen the box before reading (ReadingCrop): a localizer's box may be the character row
    // only. Off for a picture that is a plate crop already, read whole.
    bool widen = true;
    // At most this many alternatives (the text among them).
    int alternatives = DefaultAlternativeCount;
    // The region whose formats decide between look-alike characters; none leaves the model's
    // readings as they are. Not owned; must outlive the call.
    const RegionFormats* region = nullptr;
};

// Reads with one model. Every buffer is kept from call to call, so one reader serves one thread;
// OpenCV's own worker threads are the caller's to restrain (finder::KeepToCallingThread), which
// the timings in docs/READER.md assume.
class PlateReader {
  public:
    // Loads the model and its calibration file beside it (CalibrationPathOf), and checks once that
    // the model takes "input" [1, 1, 32, 128] and gives "logits" [1, 37, 1, T]. Throws
    // std::runtime_error "cannot load the reader model <path>: <reason>", or the calibration
    // file's error.
    explicit PlateReader(const std::filesystem::path& model);
    ~PlateReader();
    PlateReader(PlateReader&&) noexcept;
    PlateReader& operator=(PlateReader&&) noexcept;

    // The text in `box` of `picture`. A box that leaves no crop to read (ReadingCrop: empty, one
    // pixel wide or high, outside the picture) gives an empty text with confidence 0. Throws
    // std::invalid_argument for a picture without pixels or with a stride below its width only.
    Reading read(const finder::GrayView& picture, const Box& box, const ReadOptions& options = {});

    const std::filesystem::path& modelPath() const;
    bool calibrated() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plate::reader
