/*
 * Maps the texts of --localizer and --plates to checked values, and a method back to its name,
 * with one table supplying the names.
 */
#include "cli/common/localizer.h"

#include "cli/common/named_option.h"
#include "cli/common/options.h"

namespace plate::cli {

localize::Method ParseLocalizerOption(const std::string& text) {
    if (const auto method = localize::MethodOfCommandLineName(text)) return *method;
    // Built only on failure, so a new table entry appears in the message by itself.
    std::string names;
    for (const localize::MethodEntry& entry : localize::Methods()) {
        if (!names.empty()) names += " or ";
        names += entry.commandLineName;
    }
    throw UsageError("--localizer is " + names + ", not '" + text + "'");
}

int ParsePlatesOption(const std::string& text) {
    return int(WholeNumberOption("plates", text, 1, MaxPlates));
}

std::string_view LocalizerName(localize::Method method) {
    return localize::EntryOf(method).commandLineName;
}

}  // namespace plate::cli
