#include "app/localizer_choice.h"

#include "app/character_row_localizer.h"
#include "app/edge_density_localizer.h"

namespace app {

// A localizer joins the menu with one entry here: its text, its key and how to make one. Each
// live session makes its own, so a localizer may keep per-run state without locks.
const std::vector<LocalizerOption>& LiveLocalizers() {
    static const std::vector<LocalizerOption> options = {
        {QStringLiteral("邊緣密度"), QStringLiteral("edge-density"),
         [] { return std::make_unique<EdgeDensityLocalizer>(); }},
        {QStringLiteral("字元列"), QStringLiteral("character-rows"),
         [] { return std::make_unique<CharacterRowLocalizer>(); }},
    };
    return options;
}

const LocalizerOption* FindLiveLocalizer(const QString& key) {
    for (const LocalizerOption& option : LiveLocalizers())
        if (option.key == key) return &option;
    return nullptr;
}

}  // namespace app
