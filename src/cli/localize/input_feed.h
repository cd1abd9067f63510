// The inputs of one command, one at a time: those given as arguments, then the lines of a list,
// read as they are needed so that a list of millions of paths is never held whole.
#pragma once

#include <cstddef>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace plate::cli {

class InputFeed {
  public:
    // `list` may be null (no list); it must outlive the feed. A list's line that names a folder
    // stands for its pictures (PicturesOfFolder, in its subfolders too with `recursive`).
    InputFeed(std::vector<std::string> arguments, std::istream* list, bool recursive = false);

    // The next input; none once both are used up. A list's lines are taken as they stand, but
    // for a carriage return before the newline (a list written on Windows); empty lines are
    // skipped.
    std::optional<std::string> next();
    // Whether next() is known to have nothing more, without waiting for a list to say so.
    bool exhausted() const;
    // Whether reading the list failed (as opposed to ending).
    bool listFailed() const { return list_ && list_->bad(); }

  private:
    std::vector<std::string> arguments_;
    std::size_t given_ = 0;
    std::istream* list_;
    bool recursive_;
    std::string line_;
    std::deque<std::string> folder_;  // the pictures still to come of a folder that a line named
};

// Every input at once, for commands whose outputs must all be known before the first is written.
std::vector<std::string> AllInputs(InputFeed& feed);

}  // namespace plate::cli
