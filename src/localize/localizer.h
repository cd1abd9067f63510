// One interface for every localizer, whichever front end calls it: the window's menu commands
// and live localization, plate-localize, plate-evaluate (and a Python module to come). Standard
// C++ over the engine, the finder and the picture types: no Qt, no GStreamer, no buffers shared
// between objects. A localizer keeps its buffers from call to call; one object serves one thread
// at a time.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finder/gray_view.h"
#include "localize/box.h"
#include "localize/methods.h"
#include "picture/rgb_image.h"
#include "plate/conversions.h"
#include "plate/frame.h"
#include "plate/localization_run.h"
#include "plate/parameters.h"

namespace plate::localize {

// How many plates a localizer gives unless told otherwise: the engine's two windows.
inline constexpr int DefaultPlateCount = 2;

// The seven parameter texts and how to convert them, as the engine reads them; the window's
// defaults unless set. The finder reads none of them.
struct FrameParameters {
    FrameParameters();
    std::array<std::string, std::size(AllParameterFields)> texts;
    ConversionSettings conversion;

    const std::string& text(ParameterField field) const {
        return texts[static_cast<std::size_t>(field)];
    }
    std::string& text(ParameterField field) { return texts[static_cast<std::size_t>(field)]; }
};

// A 384 x 288 frame (row-major colour values), fitted as the preview fits pictures from a
// picture of sourceWidth x sourceHeight, whose pixels the plates are given in.
struct FrameInput {
    const ColorFrame& frame;
    const FrameParameters& parameters;
    int sourceWidth = FrameWidth;
    int sourceHeight = FrameHeight;
    // Sees every stage of the engine's run (a dump of the planes); the finder has no stages.
    StageObserver* stages = nullptr;
};

// A picture at any size: colour (possibly a reduced decode of the file), gray, or both.
struct PictureInput {
    const picture::DecodedImage* color = nullptr;
    // The same picture's gray levels when the caller has them; the finder reads these instead of
    // converting the colours. Without `color`, fileWidth, fileHeight and reduction describe them.
    std::optional<finder::GrayView> gray;
    int fileWidth = 0, fileHeight = 0, reduction = 1;

    static PictureInput Of(const picture::DecodedImage& decoded) {
        return {&decoded, std::nullopt, decoded.fileWidth, decoded.fileHeight, decoded.reduction};
    }
};

// One plate that a localizer found. The reading of its text joins it here once plates are read.
struct Plate {
    Box box;  // in the picture's own pixels
    friend bool operator==(const Plate&, const Plate&) = default;
};

// What one call found, best plate first.
struct Localization {
    std::vector<Plate> plates;
    // The engine's account of its run, for the command line's JSON and dumps; each present once
    // the run got there, none for the finder.
    std::optional<PlateCandidate> best, second;
    std::optional<CandidateWindows> windows;
    // The engine's name of the stage where the run stopped, "completed" when it finished.
    std::string stoppedIn;
    // The engine's result image (Image2), FrameWidth x FrameHeight; null for the finder. The
    // localizer's own, valid until its next call.
    const ColorFrame* resultImage = nullptr;

    std::vector<Box> boxes() const;
};

class Localizer {
  public:
    virtual ~Localizer() = default;
    virtual Method method() const = 0;

    // The plates of a frame, in the pixels of the picture it was fitted from. `out` is emptied,
    // then filled as far as the localizer gets: a run that stops throws (the engine's PlateError
    // with the user's message) with `out` holding what it reached.
    void localizeFrame(const FrameInput& input, Localization& out);
    // The plates of a picture at its own size, in the file's pixels; the engine reads it fitted
    // to the frame, with the default parameters. Throws as localizeFrame.
    void localizePicture(const PictureInput& input, Localization& out);

    int maxPlates() const { return maxPlates_; }

  protected:
    explicit Localizer(int maxPlates) : maxPlates_(maxPlates) {}
    virtual void findInFrame(const FrameInput& input, Localization& out) = 0;
    virtual void findInPicture(const PictureInput& input, Localization& out) = 0;

  private:
    int maxPlates_;
};

// A localizer of that method giving at most `maxPlates` plates.
std::unique_ptr<Localizer> MakeLocalizer(Method method, int maxPlates = DefaultPlateCount);

}  // namespace plate::localize
