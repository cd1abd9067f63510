// Frames per second over the last second, from the moments the frames were done.
#pragma once

#include <chrono>
#include <deque>

namespace app {

class RateMeter {
  public:
    using Clock = std::chrono::steady_clock;

    void add(Clock::time_point at);
    // Frames per second between the oldest and the newest moment of the last second (or the last
    // two moments, when they lie further apart); 0 until two moments are known.
    double rate() const;
    void reset() { moments_.clear(); }

  private:
    std::deque<Clock::time_point> moments_;
};

}  // namespace app
