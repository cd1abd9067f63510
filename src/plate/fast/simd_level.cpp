/*
 * Asks the processor which vector kernels it can run, and picks the widest level from those
 * answers.
 */
#include "plate/fast/simd_level.h"

namespace plate::fast {

bool SimdLevelSupported(SimdLevel level) {
#if defined(__x86_64__) && defined(__GNUC__)
    switch (level) {
        case SimdLevel::Scalar: return true;
        case SimdLevel::Avx2:
            // FMA is a separate CPU feature that AVX2 does not imply, and the four-lane kernels
            // use both.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case SimdLevel::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("fma");
    }
    return false;
#else
    // Without the x86 GCC builtins nothing can be probed, so only scalar passes.
    return level == SimdLevel::Scalar;
#endif
}

SimdLevel DetectedSimdLevel() {
    // Probed once, on the first call; later calls return the stored level.
    static const SimdLevel detected = [] {
        // Widest first, since an AVX-512 processor normally passes the Avx2 test too.
        if (SimdLevelSupported(SimdLevel::Avx512)) return SimdLevel::Avx512;
        if (SimdLevelSupported(SimdLevel::Avx2)) return SimdLevel::Avx2;
        return SimdLevel::Scalar;
    }();
    return detected;
}

std::string_view SimdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::Scalar: return "scalar";
        case SimdLevel::Avx2: return "avx2";
        case SimdLevel::Avx512: return "avx512";
    }
    return "";
}

}  // namespace plate::fast
