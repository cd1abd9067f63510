// The character-row finder as a localizer of the window: the frame's gray levels in, the boxes
// of its rows of characters out. It reads none of the seven fields, which tune the edge-density
// localizer only.
#pragma once

#include "app/frame_localizer.h"
#include "finder/gray_picture.h"

namespace app {

class CharacterRowLocalizer : public FrameLocalizer {
  public:
    // At most two boxes, best first, as the edge-density localizer gives.
    std::vector<ScoredBox> localize(const plate::ColorFrame& frame,
                                    const ParameterTexts& parameters) override;

  private:
    // Reused from frame to frame.
    plate::finder::GrayPicture gray_;
};

}  // namespace app
