// The vector kernels for AVX2 with FMA: four doubles per vector.
#include "plate/fast/simd/kernel_dependencies.h"

#pragma GCC target("avx2,fma")
#define PLATE_SIMD_NAMESPACE avx2
#define PLATE_SIMD_WIDTH 4
#include "plate/fast/simd/kernels.h"
