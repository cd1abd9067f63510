#include "localize/localizer.h"

#include "localize/character_row_localizer.h"
#include "localize/edge_density_localizer.h"

namespace plate::localize {

FrameParameters::FrameParameters() {
    for (ParameterField field : AllParameterFields) text(field) = std::string(DefaultText(field));
}

std::vector<Box> Localization::boxes() const {
    std::vector<Box> boxes;
    boxes.reserve(plates.size());
    for (const Plate& plate : plates) boxes.push_back(plate.box);
    return boxes;
}

// Both entries end here, so that whatever follows localization (reading each plate's text) is
// done once for every front end, after the localizer's own work.
void Localizer::localizeFrame(const FrameInput& input, Localization& out) {
    out = Localization();
    findInFrame(input, out);
}

void Localizer::localizePicture(const PictureInput& input, Localization& out) {
    out = Localization();
    findInPicture(input, out);
}

std::unique_ptr<Localizer> MakeLocalizer(Method method, int maxPlates) {
    switch (method) {
        case Method::EdgeDensity: return std::make_unique<EdgeDensityLocalizer>(maxPlates);
        case Method::CharacterRows: return std::make_unique<CharacterRowLocalizer>(maxPlates);
    }
    return nullptr;
}

}  // namespace plate::localize
