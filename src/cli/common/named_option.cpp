/*
 * Splits an option at its first '=' and hands out its value on request, and turns a value's text
 * into a range-checked number.
 */
#include "cli/common/named_option.h"

#include <charconv>

#include "cli/common/options.h"

namespace plate::cli {

NamedOption::NamedOption(const std::vector<std::string>& arguments, std::size_t& index)
    : arguments_(arguments), index_(index) {
    const std::string& argument = arguments[index];
    const std::size_t equals = argument.find('=');
    // For "--jobs=4" equals is 6, so the name is the 4 characters from index 2.
    name_ = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    if (equals != std::string::npos) written_ = argument.substr(equals + 1);
}

std::string NamedOption::value() {
    if (written_) return *written_;
    if (index_ + 1 >= arguments_.size()) throw UsageError("--" + name_ + " needs a value");
    // Without '=' each call consumes another argument, so ask once per option.
    return arguments_[++index_];
}

std::uint64_t WholeNumberOption(const std::string& name, const std::string& text, std::uint64_t low,
                                std::optional<std::uint64_t> high) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts no sign or leading space and reports overflow; stop != end refuses "4x".
    if (text.empty() || error != std::errc() || stop != end || value < low ||
        (high && value > *high))
        throw UsageError("--" + name + " needs a whole number from " + std::to_string(low) +
                         (high ? " to " + std::to_string(*high) : std::string(" up")) + ", not '" +
                         text + "'");
    return value;
}

}  // namespace plate::cli
