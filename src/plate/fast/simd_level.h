// Which instruction set the fast kernels use. Every level gives bit-for-bit the same results; the
// scalar level runs on any x86-64, the others only where the processor has the instructions.
#pragma once

#include <string_view>

namespace plate::fast {

enum class SimdLevel {
    Scalar,  // plain C++ with long double arithmetic, no vector instructions
    Avx2,    // AVX2 and FMA, four doubles per vector
    Avx512,  // AVX-512 F, DQ, BW and VL, eight doubles per vector
};

inline constexpr SimdLevel AllSimdLevels[] = {SimdLevel::Scalar, SimdLevel::Avx2,
                                              SimdLevel::Avx512};

// Whether this processor can run the kernels of that level.
bool SimdLevelSupported(SimdLevel level);
// The widest supported level.
SimdLevel DetectedSimdLevel();
// "scalar", "avx2", "avx512".
std::string_view SimdLevelName(SimdLevel level);

}  // namespace plate::fast
