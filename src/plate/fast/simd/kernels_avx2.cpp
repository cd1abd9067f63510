// The vector kernels for AVX2 with FMA: four doubles per vector. The instruction set comes from
// this file's compile options (src/plate/CMakeLists.txt).
#include "plate/fast/simd/kernel_dependencies.h"

#define PLATE_SIMD_NAMESPACE avx2
#define PLATE_SIMD_WIDTH 4
#include "plate/fast/simd/kernels.h"
