// Room for the vector kernels' window statistics in the normalization: the samples of a few
// windows at a time, kept for their second pass (close to a megabyte at eight lanes). A caller
// keeps one from call to call, as the engine does between its runs, so that a normalization
// neither allocates nor faults in fresh pages.
#pragma once

#include <cstddef>

#include "plate/fast/simd_level.h"
#include "plate/frame.h"

namespace plate::fast {

class WindowScratch {
  public:
    // The room that the level's kernels need, on a cache line, allocated when first asked for
    // (and again for a level that needs more); null for a level without vector kernels.
    void* samplesFor(SimdLevel level);

  private:
    PlaneArray<std::byte> bytes_;
    std::size_t size_ = 0;
};

}  // namespace plate::fast
