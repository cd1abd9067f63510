#include "python/array_localizer.h"

#include "localize/localizer.h"
#include "python/pixel_packing.h"

namespace plate::python {

ArrayLocalizer::ArrayLocalizer() = default;
ArrayLocalizer::~ArrayLocalizer() = default;

std::vector<Box> ArrayLocalizer::findPlates(const ImageView& image, localize::Method method,
                                            int maxPlates) {
    localize::Localization found;
    if (method == localize::Method::CharacterRows) {
        if (!characters_ || characters_->maxPlates() != maxPlates)
            characters_ = localize::MakeLocalizer(method, maxPlates);
        // The gray levels the finder reads; an array is its own file, never a reduced decode.
        const FinderGray gray = reader_.gray(image);
        characters_->localizePicture({nullptr, gray.view, image.width, image.height, gray.scale},
                                     found);
    } else {
        runDensity(image, defaults_, found);
    }
    std::vector<Box> boxes = found.boxes();
    if (int(boxes.size()) > maxPlates) boxes.resize(std::size_t(maxPlates));
    return boxes;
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
void ArrayLocalizer::runDensity(const ImageView& image, const localize::FrameParameters& parameters,
                                localize::Localization& out) {
    if (!density_)
        density_ = localize::MakeLocalizer(localize::Method::EdgeDensity,
                                           localize::DefaultPlateCount);
    reader_.fitToFrame(image, frame_);
    density_->localizeFrame({frame_, parameters, image.width, image.height}, out);
}

}  // namespace plate::python
