/*
 * Runs the character-row finder on a gray view and appends its boxes, mapped to picture pixels, in
 * the finder's best-first order. Frames are mapped by their source size, pictures by their
 * reduction and the file's size.
 */
#include "localize/character_row_localizer.h"

#include "finder/plate_finder.h"
#include "localize/pixel_mapping.h"

namespace plate::localize {

void CharacterRowLocalizer::findInFrame(const FrameInput& input, Localization& out) {
    for (const Box& box : finder::FindPlates(frameGray(input), maxPlates()))
        out.plates.push_back({FrameToPicture(box, input.sourceWidth, input.sourceHeight)});
    // Set even when no box was found.
    out.stoppedIn = "completed";
}

void CharacterRowLocalizer::findInPicture(const PictureInput& input, Localization& out) {
    for (const Box& box : finder::FindPlates(pictureGray(input), maxPlates()))
        out.plates.push_back(
            {WorkToPicture(box, input.reduction, input.fileWidth, input.fileHeight)});
    out.stoppedIn = "completed";
}

}  // namespace plate::localize
