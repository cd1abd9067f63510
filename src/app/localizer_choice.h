// The localizers that live localization offers, in the order of its menu: the rows of the
// localizers' table (localize/methods.h), so that the menu, --live, plate-localize and
// plate-evaluate name the same localizers. The first is the one chosen at start.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "localize/localizer.h"

namespace app {

struct LocalizerOption {
    QString menuText;  // in the menu's language
    QString key;       // for the command line: --live=KEY
    std::function<std::unique_ptr<plate::localize::Localizer>()> make;
};

const std::vector<LocalizerOption>& LiveLocalizers();

// The option with that key, or null.
const LocalizerOption* FindLiveLocalizer(const QString& key);

}  // namespace app
