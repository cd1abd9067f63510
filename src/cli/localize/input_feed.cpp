#include "cli/localize/input_feed.h"

namespace plate::cli {

InputFeed::InputFeed(std::vector<std::string> arguments, std::istream* list)
    : arguments_(std::move(arguments)), list_(list) {}

std::optional<std::string> InputFeed::next() {
    if (given_ < arguments_.size()) return std::move(arguments_[given_++]);
    while (list_ && std::getline(*list_, line_)) {
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        if (!line_.empty()) return line_;
    }
    return std::nullopt;
}

bool InputFeed::exhausted() const {
    return given_ == arguments_.size() && (!list_ || !*list_ || list_->eof());
}

std::vector<std::string> AllInputs(InputFeed& feed) {
    std::vector<std::string> inputs;
    while (std::optional<std::string> input = feed.next()) inputs.push_back(std::move(*input));
    return inputs;
}

}  // namespace plate::cli
