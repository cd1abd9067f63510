// The command line's words for the localizers: --localizer=NAME (the names of the localizers'
// table) and --plates=N.
#pragma once

#include <string>
#include <string_view>

#include "localize/methods.h"

namespace plate::cli {

inline constexpr int MaxPlates = 100;

// The values of --localizer and --plates; throw UsageError.
localize::Method ParseLocalizerOption(const std::string& text);
int ParsePlatesOption(const std::string& text);
// The localizer's name as --localizer takes it.
std::string_view LocalizerName(localize::Method method);

}  // namespace plate::cli
