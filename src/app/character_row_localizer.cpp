#include "app/character_row_localizer.h"

#include "finder/plate_finder.h"

namespace app {

std::vector<ScoredBox> CharacterRowLocalizer::localize(const plate::ColorFrame& frame,
                                                       const ParameterTexts&) {
    plate::finder::ToGray(frame, gray_);
    std::vector<ScoredBox> boxes;
    for (const plate::Box& box : plate::finder::FindPlates(gray_.view()))
        // The finder's far edges are exclusive, the window's boxes include them.
        boxes.push_back({box.x0, box.y0, box.x1 - 1, box.y1 - 1, box.score});
    return boxes;
}

}  // namespace app
