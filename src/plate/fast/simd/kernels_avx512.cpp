// The vector kernels for AVX-512 (F, DQ, BW, VL) with FMA: eight doubles per vector. The
// instruction set comes from this file's compile options (src/plate/CMakeLists.txt).
#include "plate/fast/simd/kernel_dependencies.h"

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused source of unmasked forms,
// which its flow analysis reports as uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define PLATE_SIMD_NAMESPACE avx512
#define PLATE_SIMD_WIDTH 8
#include "plate/fast/simd/kernels.h"
