// Everything the vector kernels use from outside their own namespace. The instruction-set
// translation units include it before they switch the target, so that no inline function or
// template from these headers is ever compiled for a wider instruction set than the baseline.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "plate/chain_filter.h"
#include "plate/edge_map.h"
#include "plate/fast/approximate_gains.h"
#include "plate/fast/edge_map.h"
#include "plate/fast/luminance.h"
#include "plate/fast/normalization_windows.h"
#include "plate/fast/simd/entry_points.h"
#include "plate/frame.h"
