// The reading stage of the localization library: each plate's box read on the gray picture the
// localizer saw, by one reader (with its buffers) per localizer object.
#pragma once

#include <optional>
#include <vector>

#include "finder/gray_view.h"
#include "localize/reading_options.h"
#include "reader/plate_reader.h"
#include "reader/region_formats.h"

namespace plate::localize {

struct Plate;

// The gray levels that the plates' boxes are read on, and how many of the picture's pixels
// (which the boxes are given in) one of its pixels stands for, across and down.
struct ReadingPicture {
    finder::GrayView gray;
    double scaleX = 1, scaleY = 1;
};

// A box of the picture's pixels in the gray picture's: its edges scaled outwards (the far ones
// rounded up) and clipped to the gray picture.
Box BoxInReadingPicture(const Box& box, const ReadingPicture& picture);

class PlateReading {
  public:
    // Loads the model (ResolveModelPath) and the region file. Throws std::runtime_error with the
    // model's or the region file's path and what is wrong.
    explicit PlateReading(const ReadingOptions& options);

    const ReadingOptions& options() const { return options_; }
    // Each plate's reading, in place.
    void read(const ReadingPicture& picture, std::vector<Plate>& plates);

  private:
    ReadingOptions options_;
    reader::PlateReader reader_;
    std::optional<reader::RegionFormats> region_;
};

}  // namespace plate::localize
