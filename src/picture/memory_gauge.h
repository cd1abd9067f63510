// The bytes a decoding holds, as the reader itself counts them: what it takes and gives back, and
// the most it held at once. Tests use it to bound what a small file can claim, without depending
// on what the system reports of the process.
#pragma once

#include <algorithm>
#include <cstddef>

namespace plate::picture {

class MemoryGauge {
  public:
    void take(std::size_t bytes) {
        held_ += bytes;
        peak_ = std::max(peak_, held_);
    }
    void give(std::size_t bytes) { held_ -= std::min(bytes, held_); }
    std::size_t held() const { return held_; }
    std::size_t peak() const { return peak_; }

  private:
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace plate::picture
