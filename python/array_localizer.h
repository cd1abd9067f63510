// The localizers for pictures held in arrays: what the Python module's Localizer object does, with
// no Python in it. One object serves one thread at a time and keeps its buffers (the finder's gray
// picture, the engine's planes, the frame and the result image) from call to call.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localize/box.h"
#include "plate/frame.h"
#include "plate/localization_run.h"
#include "plate/parameters.h"
#include "plate/result_image.h"
#include "python/array_image.h"

namespace plate::python {

enum class LocalizerKind { Density, Characters };

// "density" or "characters", as the command line's --localizer names them; none otherwise.
std::optional<LocalizerKind> ParseLocalizerName(std::string_view name);

// The parameter texts of an edge-density run, indexed like AllParameterFields.
using ParameterTexts = std::array<std::string, 7>;
ParameterTexts DefaultParameterTexts();

// What an edge-density run gave: the fields of the command line's JSON line, and the result image.
struct DensityOutcome {
    int width = 0, height = 0;  // the picture's own size
    PlateCandidate best, second;
    // Inclusive frame pixels clipped to the frame, and the picture's pixels they cover; none for
    // a window wholly outside the frame.
    std::optional<PixelWindow> frameWindows[2];
    std::optional<PixelWindow> imageWindows[2];
    // The windows as plates in the picture's pixels (exclusive ends), scored by their
    // candidates, at most `maxPlates`.
    std::vector<Box> plates;
};

class ArrayLocalizer {
  public:
    ArrayLocalizer();
    ~ArrayLocalizer();

    // At most `maxPlates` (at least 1) plates in the picture's own pixels, best first: the
    // character-row finder on the picture at its own size, or the edge-density engine on it
    // fitted to the frame with the default parameters. Throws picture::ImageError for a picture
    // over the size limits.
    std::vector<Box> findPlates(const ImageView& image, LocalizerKind kind, int maxPlates);

    // The edge-density run with the given parameter texts, its result image written as 288 rows
    // of 384 pixels of 3 samples to `result` in the view's channel order. Throws the engine's
    // PlateError when a text stops the run, picture::ImageError as above.
    DensityOutcome localizeDensity(const ImageView& image, const ParameterTexts& texts,
                                   std::uint8_t* result);

  private:
    class Host;
    DensityOutcome runDensity(const ImageView& image, const ParameterTexts& texts, int maxPlates);

    ArrayImageReader reader_;
    std::unique_ptr<Host> host_;                   // made at the first density run
    std::unique_ptr<LocalizationEngine> engine_;  // likewise
};

}  // namespace plate::python
