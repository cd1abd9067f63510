// A one-line progress display for a terminal: pictures done, rate and time left.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace plate::cli {

class ProgressBar {
  public:
    // The total of a batch whose inputs are read as it goes: the line shows no bar then.
    static constexpr std::size_t UnknownTotal = std::size_t(-1);

    // Draws nothing unless `enabled` (standard error is a terminal).
    ProgressBar(std::ostream& out, std::size_t total, bool enabled);

    // Redraws at most every RedrawInterval, except for the first and the last count and right
    // after clear(), so that thousands of small pictures a second do not flood the terminal.
    void update(std::size_t done);
    // Clears the line so that a message can be printed; the next update() draws it again.
    void clear();
    // Clears the line for good.
    void finish();

    // The line for `done` of `total` after `elapsed`, without the carriage return.
    static std::string Line(std::size_t done, std::size_t total,
                            std::chrono::duration<double> elapsed);

  private:
    std::ostream& out_;
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_;

    static constexpr std::chrono::milliseconds RedrawInterval{100};
};

}  // namespace plate::cli
