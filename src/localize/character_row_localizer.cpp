#include "localize/character_row_localizer.h"

#include <stdexcept>

#include "finder/plate_finder.h"
#include "localize/pixel_mapping.h"

namespace plate::localize {

void CharacterRowLocalizer::findInFrame(const FrameInput& input, Localization& out) {
    finder::ToGray(input.frame, gray_);
    for (const Box& box : finder::FindPlates(gray_.view(), maxPlates()))
        out.plates.push_back({FrameToPicture(box, input.sourceWidth, input.sourceHeight)});
    out.stoppedIn = "completed";
}

void CharacterRowLocalizer::findInPicture(const PictureInput& input, Localization& out) {
    finder::GrayView view;
    if (input.gray) {
        view = *input.gray;
    } else if (input.color) {
        finder::ToGray(input.color->pixels, gray_);
        view = gray_.view();
    } else {
        throw std::invalid_argument("a picture without pixels");
    }
    for (const Box& box : finder::FindPlates(view, maxPlates()))
        out.plates.push_back(
            {WorkToPicture(box, input.reduction, input.fileWidth, input.fileHeight)});
    out.stoppedIn = "completed";
}

}  // namespace plate::localize
