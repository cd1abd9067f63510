/*
 * Lends out one buffer, which grows on demand and never shrinks.
 */
#include "plate/fast/window_scratch.h"

#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

void* WindowScratch::samplesFor(SimdLevel level) {
    const std::size_t needed = KernelsOf(level).windowSampleBytes;
    if (needed == 0) return nullptr;
    if (needed > size_) {
        // Frees the old block without copying it, so earlier pointers dangle.
        bytes_ = NewPlaneArray<std::byte>(needed);
        size_ = needed;
    }
    return bytes_.get();
}

}  // namespace plate::fast
