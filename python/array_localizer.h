// The localization library for pictures held in arrays: what the Python module's Localizer object
// does, with no Python in it. It only turns an array into the library's inputs (the gray picture
// at its own size, the 384 x 288 frame) and hands the library's answer back; one object serves
// one thread at a time and keeps its buffers (and the reader's model) from call to call.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "localize/box.h"
#include "localize/localizer.h"
#include "localize/methods.h"
#include "localize/reading_options.h"
#include "plate/frame.h"
#include "python/array_image.h"

namespace plate::python {

class ArrayLocalizer {
  public:
    ArrayLocalizer();
    ~ArrayLocalizer();

    // Reads the plates from now on as `options` say (read, model, region); loads the model and
    // the region file once. Throws std::runtime_error naming the file and what is wrong, the
    // localizer then reading as before.
    void setReading(const localize::ReadingOptions& options);
    const localize::ReadingOptions& reading() const { return reading_; }

    // At most `maxPlates` (at least 1) plates in the picture's own pixels, best first, read when
    // reading is on: the character-row finder on the picture at its own size, or the
    // edge-density engine on it fitted to the frame with the default parameters. Throws
    // picture::ImageError for a picture over the size limits.
    std::vector<localize::Plate> findPlates(const ImageView& image, localize::Method method,
                                            int maxPlates);

    // The edge-density run with these parameters on the picture fitted to the frame, its result
    // image written as 288 rows of 384 pixels of 3 samples to `result` in the view's channel
    // order. Throws the engine's PlateError when a text stops the run, picture::ImageError as
    // above.
    localize::Localization localizeDensity(const ImageView& image,
                                           const localize::FrameParameters& parameters,
                                           std::uint8_t* result);

  private:
    void runDensity(const ImageView& image, const localize::FrameParameters& parameters,
                    localize::Localization& out);
    std::unique_ptr<localize::Localizer> make(localize::Method method, int maxPlates) const;

    ArrayImageReader reader_;
    ColorFrame frame_;  // the picture fitted to the frame
    localize::ReadingOptions reading_;
    // Made at first use, the finder's one per count of plates asked for; all made again when the
    // reading changes.
    std::map<int, std::unique_ptr<localize::Localizer>> characters_;
    std::unique_ptr<localize::Localizer> density_;
    localize::FrameParameters defaults_;
};

}  // namespace plate::python
