/*
 * Hands out inputs one by one: the arguments first, then the pictures waiting from a folder, then
 * the next line of the list. Only list lines are expanded here; an argument that names a folder is
 * returned unchanged.
 */
#include "cli/localize/input_feed.h"

#include "cli/localize/input_folders.h"

namespace plate::cli {

InputFeed::InputFeed(std::vector<std::string> arguments, std::istream* list, bool recursive)
    : arguments_(std::move(arguments)), list_(list), recursive_(recursive) {}

std::optional<std::string> InputFeed::next() {
    if (given_ < arguments_.size()) return std::move(arguments_[given_++]);
    for (;;) {
        if (!folder_.empty()) {
            std::string picture = std::move(folder_.front());
            folder_.pop_front();
            return picture;
        }
        if (!list_ || !std::getline(*list_, line_)) return std::nullopt;
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        if (line_.empty()) continue;
        if (!IsFolderInput(line_)) return line_;
        // A folder without pictures leaves the queue empty, and the loop moves on to the next
        // line.
        for (std::string& picture : PicturesOfFolder(line_, recursive_))
            folder_.push_back(std::move(picture));
    }
}

bool InputFeed::exhausted() const {
    // False is no promise of another input: the remaining lines may all be empty.
    return given_ == arguments_.size() && folder_.empty() && (!list_ || !*list_ || list_->eof());
}

std::vector<std::string> AllInputs(InputFeed& feed) {
    std::vector<std::string> inputs;
    while (std::optional<std::string> input = feed.next()) inputs.push_back(std::move(*input));
    return inputs;
}

}  // namespace plate::cli
