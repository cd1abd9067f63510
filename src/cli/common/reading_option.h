// The options that say whether and how the plates are read, which plate-localize and
// plate-evaluate take alike: --read=yes|no, --model=FILE, --region=NAME and --as-plate.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "localize/reading_options.h"

namespace plate::cli {

// Their names, for the programs' usage texts.
inline constexpr std::array<std::string_view, 4> ReadingOptionNames = {"--read", "--model",
                                                                       "--region", "--as-plate"};

// When `arguments[index]` is one of them, sets it in `reading` (moving `index` past a value
// given as the next argument) and returns true; otherwise returns false and changes nothing.
// Throws UsageError for a value it cannot take.
bool TakeReadingOption(const std::vector<std::string>& arguments, std::size_t& index,
                       localize::ReadingOptions& reading);

// Once every option is taken: throws UsageError for a combination that cannot be meant (a region
// with --read=no).
void CheckReadingOptions(const localize::ReadingOptions& reading);

}  // namespace plate::cli
