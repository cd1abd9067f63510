// Everything the vector kernels use from outside their own namespace. The instruction-set
// translation units are compiled for a wider instruction set than the rest of the engine, so an
// inline function or template of these headers that the compiler kept out of line there would be
// built for that set, and the linker could keep that copy for the whole program. Optimized
// builds inline them all: the vector objects define nothing outside their own namespace.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "plate/chain_filter.h"
#include "plate/edge_map.h"
#include "plate/fast/approximate_gains.h"
#include "plate/fast/edge_map.h"
#include "plate/fast/luminance.h"
#include "plate/fast/normalization_windows.h"
#include "plate/fast/simd/kernel_table.h"
#include "plate/frame.h"
