// The character-row finder behind the Localizer interface: rows of character-like glyphs in the
// picture's gray levels, at the size it is given. It reads none of the seven parameter texts,
// which tune the engine only.
#pragma once

#include "localize/localizer.h"

namespace plate::localize {

class CharacterRowLocalizer : public Localizer {
  public:
    explicit CharacterRowLocalizer(int maxPlates = DefaultPlateCount) : Localizer(maxPlates) {}
    Method method() const override { return Method::CharacterRows; }

  private:
    void findInFrame(const FrameInput& input, Localization& out) override;
    void findInPicture(const PictureInput& input, Localization& out) override;
};

}  // namespace plate::localize
