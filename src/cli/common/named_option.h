// Options written "--name=TEXT" or "--name TEXT", and whole-number values, as both commands
// (plate-localize and plate-evaluate) take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plate::cli {

// `arguments[index]` is an option that starts with "--". TEXT after '=' is taken exactly as it
// stands (empty, with spaces, starting with '-'); without '=' the value is the next argument,
// whatever it is, and value() moves `index` past it.
class NamedOption {
  public:
    NamedOption(const std::vector<std::string>& arguments, std::size_t& index);

    // Without the leading "--".
    const std::string& name() const { return name_; }
    // Throws UsageError when the option is the last argument and has no '='.
    std::string value();

  private:
    const std::vector<std::string>& arguments_;
    std::size_t& index_;
    std::string name_;
    std::optional<std::string> written_;  // the text after '='
};

// The value of --NAME as a whole number from `low` to `high` (or up from `low`); throws
// UsageError naming the option and the range.
std::uint64_t WholeNumberOption(const std::string& name, const std::string& text, std::uint64_t low,
                                std::optional<std::uint64_t> high = std::nullopt);

}  // namespace plate::cli
