// The two localizers behind one call: the edge-density engine on the 384 x 288 frame, and the
// character-row finder on the picture at its own size. Both give plates in the picture file's own
// pixels, best first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/common/image_report.h"
#include "localize/box.h"
#include "picture/rgb_image.h"
#include "plate/localization_run.h"

namespace plate::cli {

enum class Localizer { Density, Characters };

// "density" or "characters"; none for anything else.
std::optional<Localizer> ParseLocalizer(std::string_view name);
std::string_view LocalizerName(Localizer localizer);
// The values of --localizer and --plates; throw UsageError.
Localizer ParseLocalizerOption(const std::string& text);
int ParsePlatesOption(const std::string& text);
inline constexpr int MaxPlates = 100;


// The engine's two windows of a completed run as plates: the pixels of the picture that they
// cover (the JSON's image_windows, with x1/y1 made exclusive), scored by their candidates'
// block scores. A window wholly outside the frame is left out. Empty before the run got there.
std::vector<Box> DensityPlates(const ImageReport& report);

// Boxes of a decoded picture (possibly reduced by the JPEG decoder) in the file's own pixels.
Box ToFilePixels(const Box& box, const picture::DecodedImage& decoded);

// The character-row finder on a 384 x 288 frame (a video's frame, fitted as the preview fits
// it), its boxes in the pixels of the `width` x `height` picture that the frame was fitted from.
std::vector<Box> FindPlatesInFrame(const ColorFrame& frame, int width, int height,
                                        int maxPlates);

// One decoded picture through the chosen localizer, at most `maxPlates` plates. The density
// engine runs with the default parameters on the calling thread's `engine` (needed only for
// it); its errors are thrown (PlateError) as the engine throws them.
std::vector<Box> LocalizePicture(const picture::DecodedImage& decoded, Localizer localizer,
                                      int maxPlates, LocalizationEngine* engine);

}  // namespace plate::cli
