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

#include "finder/finder_picture.h"
#include "finder/gray_picture.h"
#include "finder/gray_view.h"
#include "localize/box.h"
#include "localize/methods.h"
#include "localize/reading_options.h"
#include "picture/rgb_image.h"
#include "plate/conversions.h"
#include "plate/frame.h"
#include "plate/localization_run.h"
#include "plate/parameters.h"
#include "reader/reading.h"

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
    // Written as an aggregate's braces would be ({frame, parameters, width, height, stages}),
    // the source's gray levels last, which few callers have.
    FrameInput(const ColorFrame& frame, const FrameParameters& parameters,
               int sourceWidth = FrameWidth, int sourceHeight = FrameHeight,
               StageObserver* stages = nullptr,
               std::optional<finder::GrayView> sourceGray = std::nullopt)
        : frame(frame),
          parameters(parameters),
          sourceWidth(sourceWidth),
          sourceHeight(sourceHeight),
          stages(stages),
          sourceGray(sourceGray) {}

    const ColorFrame& frame;
    const FrameParameters& parameters;
    int sourceWidth = FrameWidth;
    int sourceHeight = FrameHeight;
    // Sees every stage of the engine's run (a dump of the planes); the finder has no stages.
    StageObserver* stages = nullptr;
    // The source picture's gray levels at its own size (a camera's or video's full frame, at
    // most reduced), when the caller has them: the plates are read on these rather than on the
    // 384 x 288 frame. Its width and height stand for sourceWidth x sourceHeight.
    std::optional<finder::GrayView> sourceGray;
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
    // A picture read for the finder alone: gray, reduced in whole blocks of `scale` pixels.
    static PictureInput Of(const finder::FinderPicture& gray) {
        return {nullptr, gray.gray.view(), gray.fileWidth, gray.fileHeight, gray.scale};
    }
};

// One plate that a localizer found, and the reading of its text.
struct Plate {
    // {box}, as the localizers write their plates, reading nothing yet.
    Plate(Box box = {}, std::optional<reader::Reading> reading = std::nullopt)
        : box(box), reading(std::move(reading)) {}

    Box box;  // in the picture's own pixels
    // Present when the localizer reads (ReadingOptions::read); an empty text when the box could
    // not be read.
    std::optional<reader::Reading> reading;
    friend bool operator==(const Plate&, const Plate&) = default;
};

// What one call found, best plate first: with reading on, in the order of read plates
// (plate_ranking.h), else in the localizer's own.
struct Localization {
    std::vector<Plate> plates;
    // The engine's account of its run, for the command line's JSON and dumps; each present once
    // the run got there, none for the finder.
    std::optional<PlateCandidate> best, second;
    std::optional<CandidateWindows> windows;
    // The engine's name of the stage where the run stopped, "completed" when it finished.
    std::string stoppedIn;
    // The parameter field whose text did not convert, when that stopped the run.
    std::optional<ParameterField> unconverted;
    // The engine's result image (Image2), FrameWidth x FrameHeight; null for the finder. The
    // localizer's own, valid until its next call.
    const ColorFrame* resultImage = nullptr;

    std::vector<Box> boxes() const;
};

class Localizer {
  public:
    virtual Method method() const = 0;

    // The plates of a frame, in the pixels of the picture it was fitted from. `out` is emptied,
    // then filled as far as the localizer gets: a run that stops throws (the engine's PlateError
    // with the user's message) with `out` holding what it reached. Reading, when on, follows a
    // run that completed: on input.sourceGray when given, else on the frame's gray levels.
    void localizeFrame(const FrameInput& input, Localization& out);
    // The plates of a picture at its own size, in the file's pixels; the engine reads it fitted
    // to the frame, with the default parameters. Throws as localizeFrame. Reading, when on, is
    // on the picture's gray levels (as decoded: reduced when the decoder reduced it).
    void localizePicture(const PictureInput& input, Localization& out);

    // Reads from now on as `options` say (loading the model and the region once, for this
    // object's calls). Throws std::runtime_error naming the model or region file and what is
    // wrong; the localizer then reads as before.
    void setReading(const ReadingOptions& options);
    const ReadingOptions& reading() const;

    int maxPlates() const { return maxPlates_; }

    virtual ~Localizer();

  protected:
    explicit Localizer(int maxPlates);
    virtual void findInFrame(const FrameInput& input, Localization& out) = 0;
    virtual void findInPicture(const PictureInput& input, Localization& out) = 0;

    // The picture's gray levels, converted from its colours once per call when it has no gray
    // of its own; valid until the call returns.
    finder::GrayView pictureGray(const PictureInput& input);
    // The frame's gray levels, converted once per call.
    finder::GrayView frameGray(const FrameInput& input);

  private:
    // What both entries do before reading: start afresh, then either the whole picture as the one
    // plate (reading plate crops) or the localizer's own `find`. Returns whether to read.
    template <class Find>
    bool localizeOrTakeWhole(int width, int height, Localization& out, Find find);
    void readPlates(const finder::GrayView& gray, double scaleX, double scaleY, Localization& out);

    int maxPlates_;
    std::unique_ptr<class PlateReading> reading_;
    // The gray levels of the call's colour picture or frame, kept from call to call: a fresh
    // buffer costs a page fault per 4 KiB.
    finder::GrayPicture gray_;
    bool grayDone_ = false;
};

// A localizer of that method giving at most `maxPlates` plates, reading them as `reading` says.
// Throws as Localizer::setReading.
std::unique_ptr<Localizer> MakeLocalizer(Method method, int maxPlates = DefaultPlateCount,
                                         const ReadingOptions& reading = {});

}  // namespace plate::localize
