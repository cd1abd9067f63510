#include "python/array_localizer.h"

#include "localize/localizer.h"
#include "python/pixel_packing.h"

namespace plate::python {

ArrayLocalizer::ArrayLocalizer() = default;
ArrayLocalizer::~ArrayLocalizer() = default;

std::unique_ptr<localize::Localizer> ArrayLocalizer::make(localize::Method method,
                                                          int maxPlates) const {
    return localize::MakeLocalizer(method, maxPlates, reading_);
}

void ArrayLocalizer::setReading(const localize::ReadingOptions& options) {
    if (options.read == reading_.read && options.model == reading_.model &&
        options.region == reading_.region)
        return;
    // The model and the region are loaded (and their errors thrown) before anything changes.
    auto density = options.read ? localize::MakeLocalizer(localize::Method::EdgeDensity,
                                                          localize::DefaultPlateCount, options)
                                : nullptr;
    reading_ = options;
    characters_.clear();
    density_ = std::move(density);
}

std::vector<localize::Plate> ArrayLocalizer::findPlates(const ImageView& image,
                                                        localize::Method method, int maxPlates) {
    localize::Localization found;
    if (method == localize::Method::CharacterRows) {
        std::unique_ptr<localize::Localizer>& localizer = characters_[maxPlates];
        if (!localizer) localizer = make(method, maxPlates);
        // The gray levels the finder reads; an array is its own file, never a reduced decode.
        const FinderGray gray = reader_.gray(image);
        localizer->localizePicture({nullptr, gray.view, image.width, image.height, gray.scale},
                                   found);
    } else {
        runDensity(image, defaults_, found);
    }
    if (int(found.plates.size()) > maxPlates) found.plates.resize(std::size_t(maxPlates));
    return std::move(found.plates);
}

localize::Localization ArrayLocalizer::localizeDensity(const ImageView& image,
                                                       const localize::FrameParameters& parameters,
                                                       std::uint8_t* result) {
    localize::Localization found;
    runDensity(image, parameters, found);
    UnpackColors(found.resultImage->data(), image.order, result, int(PlaneSize));
    return found;
}

// The engine gives at most its two windows, so one localizer for two plates serves every count.
// Its plates are read, as the command line reads them, on the picture's gray levels at its own
// size rather than on the frame's.
void ArrayLocalizer::runDensity(const ImageView& image, const localize::FrameParameters& parameters,
                                localize::Localization& out) {
    if (!density_) density_ = make(localize::Method::EdgeDensity, localize::DefaultPlateCount);
    reader_.fitToFrame(image, frame_);
    std::optional<finder::GrayView> sourceGray;
    if (reading_.read) sourceGray = reader_.gray(image).view;
    density_->localizeFrame({frame_, parameters, image.width, image.height, nullptr, sourceGray},
                            out);
}

}  // namespace plate::python
