// The vector kernels for AVX-512 (F, DQ, BW, VL) with FMA: eight doubles per vector.
#include "plate/fast/simd/kernel_dependencies.h"

// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused source of unmasked forms,
// which its flow analysis reports as uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC target("avx512f,avx512dq,avx512bw,avx512vl,fma")
#define PLATE_SIMD_NAMESPACE avx512
#define PLATE_SIMD_WIDTH 8
#include "plate/fast/simd/kernels.h"
