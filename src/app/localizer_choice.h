// The localizers that live localization offers, in the order of its menu; the first is the one
// chosen at start.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/frame_localizer.h"

namespace app {

struct LocalizerOption {
    QString menuText;  // in the menu's language
    QString key;       // for the command line: --live=KEY
    std::function<std::unique_ptr<FrameLocalizer>()> make;
};

const std::vector<LocalizerOption>& LiveLocalizers();

// The option with that key, or null.
const LocalizerOption* FindLiveLocalizer(const QString& key);

}  // namespace app
