// The localization library for pictures held in arrays: what the Python module's Localizer object
// does, with no Python in it. It only turns an array into the library's inputs (the gray picture
// at its own size, the 384 x 288 frame) and hands the library's answer back; one object serves
// one thread at a time and keeps its buffers from call to call.
#pragma once

#include <memory>
#include <vector>

#include "localize/box.h"
#include "localize/localizer.h"
#include "localize/methods.h"
#include "plate/frame.h"
#include "python/array_image.h"

namespace plate::python {

class ArrayLocalizer {
  public:
    ArrayLocalizer();
    ~ArrayLocalizer();

    // At most `maxPlates` (at least 1) plates in the picture's own pixels, best first: the
    // character-row finder on the picture at its own size, or the edge-density engine on it
    // fitted to the frame with the default parameters. Throws picture::ImageError for a picture
    // over the size limits.
    std::vector<Box> findPlates(const ImageView& image, localize::Method method, int maxPlates);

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

    ArrayImageReader reader_;
    ColorFrame frame_;  // the picture fitted to the frame
    // Made at first use; the finder's again when another count of plates is asked for.
    std::unique_ptr<localize::Localizer> characters_, density_;
    localize::FrameParameters defaults_;
};

}  // namespace plate::python
