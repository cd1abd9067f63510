/*
 * Builds the list of live localizers from the library's method table on the first call and keeps
 * it unchanged afterwards. Each option carries a maker that creates a new localizer and gives it
 * the window's reading as it stands at that moment. The lookup by key scans the same list.
 */
#include "app/localizer_choice.h"

#include "app/window_reading.h"
#include "localize/methods.h"

namespace app {

// Each live session makes its own localizer, so a localizer may keep per-run state without
// locks.
const std::vector<LocalizerOption>& LiveLocalizers() {
    static const std::vector<LocalizerOption> options = [] {
        std::vector<LocalizerOption> made;
        for (const plate::localize::MethodEntry& entry : plate::localize::Methods()) {
            const plate::localize::Method method = entry.method;
            made.push_back({QString::fromUtf8(entry.menuText.data(), entry.menuText.size()),
                            QString::fromUtf8(entry.liveKey.data(), entry.liveKey.size()),
                            [method] {
                                auto localizer = plate::localize::MakeLocalizer(method);
                                ReadAsTheWindowDoes(*localizer);
                                return localizer;
                            }});
        }
        return made;
    }();
    return options;
}

const LocalizerOption* FindLiveLocalizer(const QString& key) {
    // The options stay in a static list that is not changed once built, so a returned pointer
    // remains usable.
    for (const LocalizerOption& option : LiveLocalizers())
        if (option.key == key) return &option;
    return nullptr;
}

}  // namespace app
