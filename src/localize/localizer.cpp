/*
 * Holds the steps that every localizer shares around its own search, and the factory that makes
 * one. An entry point clears the result, then either takes the whole picture as one plate or calls
 * the subclass's find method. If reading is on, it then reads each plate on gray levels and puts
 * the plates in order. The gray levels are converted on first use within a call and kept for the
 * rest of it.
 */
#include "localize/localizer.h"

#include <stdexcept>

#include "localize/character_row_localizer.h"
#include "localize/edge_density_localizer.h"
#include "localize/plate_ranking.h"
#include "localize/plate_reading.h"

namespace plate::localize {

namespace {

// Lives as long as the program, so that reading() can return a reference even when no reader is
// set.
const ReadingOptions NoReading;

}  // namespace

FrameParameters::FrameParameters() {
    for (ParameterField field : AllParameterFields) text(field) = std::string(DefaultText(field));
}

std::vector<Box> Localization::boxes() const {
    std::vector<Box> boxes;
    boxes.reserve(plates.size());
    for (const Plate& plate : plates) boxes.push_back(plate.box);
    return boxes;
}

Localizer::Localizer(int maxPlates) : maxPlates_(maxPlates) {}
// Defined here, where PlateReading is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete it.
Localizer::~Localizer() = default;

void Localizer::setReading(const ReadingOptions& options) {
    // Loaded first, so that a failure leaves the localizer reading as before.
    std::unique_ptr<PlateReading> reading;
    // Taking the whole picture as the plate needs this object even with reading off, since
    // reading() finds the options through it. With neither option set, the reader is dropped.
    if (options.read || options.asPlate) reading = std::make_unique<PlateReading>(options);
    reading_ = std::move(reading);
}

const ReadingOptions& Localizer::reading() const {
    return reading_ ? reading_->options() : NoReading;
}

finder::GrayView Localizer::pictureGray(const PictureInput& input) {
    if (input.gray) return *input.gray;
    if (!input.color) throw std::invalid_argument("a picture without pixels");
    // The search and the reading after it may both ask within one call; only the first request
    // converts.
    if (!grayDone_) finder::ToGray(input.color->pixels, gray_);
    grayDone_ = true;
    return gray_.view();
}

finder::GrayView Localizer::frameGray(const FrameInput& input) {
    if (!grayDone_) finder::ToGray(input.frame, gray_);
    grayDone_ = true;
    return gray_.view();
}

void Localizer::readPlates(const finder::GrayView& gray, double scaleX, double scaleY,
                           Localization& out) {
    if (!reading_ || !reading_->options().read) return;
    reading_->read({gray, scaleX, scaleY}, out.plates);
    // Once every plate is read, what the readings say orders them, for every front end alike.
    if (!reading_->options().asPlate) OrderByPlateProbability(method(), out.plates);
}

template <class Find>
bool Localizer::localizeOrTakeWhole(int width, int height, Localization& out, Find find) {
    // Cleared before the search, so that a throw leaves nothing of an earlier call in the result.
    // The gray flag goes too, as the buffer still holds the last picture.
    out = Localization();
    grayDone_ = false;
    if (reading().asPlate) {
        out.plates.push_back({Box{0, 0, width, height}});
        // The engine does not run on this path, so its word for a finished run is written here.
        out.stoppedIn = "completed";
    } else {
        find();
    }
    return reading_ && reading_->options().read;
}

// Both entries end here, so that what follows localization (reading each plate's text) is done
// once for every front end, after the localizer's own work.
void Localizer::localizeFrame(const FrameInput& input, Localization& out) {
    if (!localizeOrTakeWhole(input.sourceWidth, input.sourceHeight, out,
                             [&] { findInFrame(input, out); }))
        return;
    // The scales lead from gray pixels to source pixels. A 1920 x 1080 source with 960 x 540 gray
    // levels gives 2 both ways; read on the frame instead, it gives 5 across and 3.75 down.
    if (input.sourceGray)
        readPlates(*input.sourceGray, double(input.sourceWidth) / input.sourceGray->width,
                   double(input.sourceHeight) / input.sourceGray->height, out);
    else
        readPlates(frameGray(input), double(input.sourceWidth) / FrameWidth,
                   double(input.sourceHeight) / FrameHeight, out);
}

void Localizer::localizePicture(const PictureInput& input, Localization& out) {
    if (!localizeOrTakeWhole(input.fileWidth, input.fileHeight, out,
                             [&] { findInPicture(input, out); }))
        return;
    readPlates(pictureGray(input), input.reduction, input.reduction, out);
}

std::unique_ptr<Localizer> MakeLocalizer(Method method, int maxPlates,
                                         const ReadingOptions& reading) {
    std::unique_ptr<Localizer> localizer;
    switch (method) {
        case Method::EdgeDensity:
            localizer = std::make_unique<EdgeDensityLocalizer>(maxPlates);
            break;
        case Method::CharacterRows:
            localizer = std::make_unique<CharacterRowLocalizer>(maxPlates);
            break;
    }
    // A value that is no enumerator leaves the pointer null, and null is returned. If the reading
    // options fail to load, the exception passes on and the new localizer is freed.
    if (localizer) localizer->setReading(reading);
    return localizer;
}

}  // namespace plate::localize
