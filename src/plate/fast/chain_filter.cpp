#include "plate/fast/chain_filter.h"

#include <algorithm>

#include "plate/chain_filter.h"
#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

namespace {

constexpr int First = ChainMargin, LastX = FrameWidth - 1 - ChainMargin,
              LastY = FrameHeight - 1 - ChainMargin;

// One pass over the chain interior, rows in pass order. `dir` is +1 for the forward pass (rows
// down, columns right) and -1 for the backward one; its neighbour sets are the forward ones
// reflected, which only the same-row members tell apart, the rows before being symmetric.
template <typename Flag>
void ScalarPass(const Flag* edge, std::int32_t* plane, int dir) {
    const auto isEdge = [edge](int x, int y) { return edge[PixelIndex(x, y)] != 0; };
    const auto at = [plane](int x, int y) { return plane[PixelIndex(x, y)]; };
    for (int step = 0; step <= LastY - First; ++step) {
        const int y = dir > 0 ? First + step : LastY - step;
        const int y1 = y - dir, y2 = y - 2 * dir;
        for (int i = 0; i <= LastX - First; ++i) {
            const int x = dir > 0 ? First + i : LastX - i;
            if (!isEdge(x, y)) {
                plane[PixelIndex(x, y)] = 0;
                continue;
            }
            const bool direct =
                isEdge(x - 1, y1) || isEdge(x, y1) || isEdge(x + 1, y1) || isEdge(x - dir, y);
            const std::int32_t m =
                direct ? std::max({at(x - 1, y1), at(x, y1), at(x + 1, y1), at(x - dir, y)})
                       : std::max({at(x - 2, y1), at(x - 1, y2), at(x, y2), at(x + 1, y2),
                                   at(x + 2, y1), at(x - 2 * dir, y)});
            plane[PixelIndex(x, y)] = m + 1;
        }
    }
}

// -1 where WorkPlane holds an edge, 0 elsewhere, as the vector kernels make them.
void ExpandedEdgeFlags(const double* WorkPlane, std::int8_t* flags) {
    for (std::size_t i = 0; i < PlaneSize; ++i) flags[i] = WorkPlane[i] == EdgeValue ? -1 : 0;
}

template <typename Chain>
void ClearChainBorder(Chain* plane) {
    // The right border of a row and the left border of the next lie side by side in memory.
    std::fill(plane, plane + PixelIndex(First, First), 0);
    for (int y = First; y < LastY; ++y) {
        constexpr int Between = FrameWidth - 1 - LastX + First;
        std::fill_n(plane + PixelIndex(LastX + 1, y), Between, 0);
    }
    std::fill(plane + PixelIndex(LastX + 1, LastY), plane + PlaneSize, 0);
}

}  // namespace

void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane, std::int8_t* flags, SimdLevel level) {
    // One byte per pixel: a packed bit vector costs a shift and a mask on every read.
    if (const auto kernel = KernelsOf(level).EdgeFlags)
        kernel(WorkPlane, flags);
    else
        ExpandedEdgeFlags(WorkPlane, flags);
    ComputeChainPlanesFromFlags(flags, ForwardChainPlane, BackwardChainPlane, level);
}

bool ComputeChainLengths16FromFlags(const std::int8_t* flags, std::uint16_t* ChainLengths,
                                    SimdLevel level) {
    const KernelTable& kernels = KernelsOf(level);
    // No chain value exceeds the number of edge pixels.
    if (!kernels.ChainLengths16 || kernels.CountEdgeFlags(flags) > 32766) return false;
    // The forward pass reads the border as 0, and the lengths there are 0.
    ClearChainBorder(ChainLengths);
    kernels.ChainLengths16(flags, ChainLengths);
    return true;
}

void ComputeChainPlanesFromFlags(const std::int8_t* flags, std::int32_t* ForwardChainPlane,
                                 std::int32_t* BackwardChainPlane, SimdLevel level) {
    ClearChainBorder(ForwardChainPlane);
    ClearChainBorder(BackwardChainPlane);
    if (const auto kernel = KernelsOf(level).ChainPasses)
        return kernel(flags, ForwardChainPlane, BackwardChainPlane);
    ScalarPass(flags, ForwardChainPlane, +1);
    ScalarPass(flags, BackwardChainPlane, -1);
}

namespace {

// The filter's walk, for WorkPlane and for the flag bytes alike. The conversions happen at the
// pixels where the reference makes them: ChainMax at the first edge pixel, ChainMin at the first
// one not above ChainMax, with the pixels before it already filtered, so that a failing
// conversion leaves the plane as the reference leaves it. From there on both values are known and
// the pixels are independent: `vectorRange(i, chainMin, chainMax)` filters the rest and returns
// true when the processor's level has a kernel for it. lengthAt(i) is pixel i's ChainLength.
template <typename Element, typename IsEdge, typename LengthAt, typename VectorRange>
void FilterWithLazyLimits(Element* plane, Element removed, IsEdge isEdge, LengthAt lengthAt,
                          LazyInt& ChainMin, LazyInt& ChainMax, VectorRange vectorRange) {
    std::size_t i = 0;
    while (i < PlaneSize && !isEdge(plane[i])) ++i;
    if (i == PlaneSize) return;
    const std::int32_t chainMax = ChainMax.get();
    for (; i < PlaneSize; ++i) {
        if (!isEdge(plane[i])) continue;
        if (chainMax < lengthAt(i))
            plane[i] = removed;
        else
            break;
    }
    if (i == PlaneSize) return;
    const std::int32_t chainMin = ChainMin.get();
    if (vectorRange(i, chainMin, chainMax)) return;
    for (; i < PlaneSize; ++i) {
        if (!isEdge(plane[i])) continue;
        const std::int32_t ChainLength = lengthAt(i);
        if (chainMax < ChainLength || ChainLength < chainMin) plane[i] = removed;
    }
}

// ChainLength from the two 32-bit planes.
auto SumOf(const std::int32_t* ForwardChainPlane, const std::int32_t* BackwardChainPlane) {
    return [=](std::size_t i) { return ForwardChainPlane[i] + BackwardChainPlane[i]; };
}

// ChainLength from the 16-bit lengths.
auto LengthOf(const std::uint16_t* ChainLengths) {
    return [=](std::size_t i) { return std::int32_t{ChainLengths[i]}; };
}

}  // namespace

void FilterChainFlags(std::int8_t* flags, const std::int32_t* ForwardChainPlane,
                      const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax,
                      SimdLevel level) {
    FilterWithLazyLimits(
        flags, std::int8_t{0}, [](std::int8_t flag) { return flag != 0; },
        SumOf(ForwardChainPlane, BackwardChainPlane), ChainMin, ChainMax,
        [&](std::size_t first, std::int32_t chainMin, std::int32_t chainMax) {
            const auto kernel = KernelsOf(level).FilterChainFlagsRange;
            if (!kernel) return false;
            kernel(flags, ForwardChainPlane, BackwardChainPlane, first, chainMin, chainMax);
            return true;
        });
}

void FilterChainFlags16(std::int8_t* flags, const std::uint16_t* ChainLengths, LazyInt& ChainMin,
                        LazyInt& ChainMax, SimdLevel level) {
    FilterWithLazyLimits(
        flags, std::int8_t{0}, [](std::int8_t flag) { return flag != 0; }, LengthOf(ChainLengths),
        ChainMin, ChainMax,
        [&](std::size_t first, std::int32_t chainMin, std::int32_t chainMax) {
            const auto kernel = KernelsOf(level).FilterChainFlagsRange16;
            if (!kernel) return false;
            kernel(flags, ChainLengths, first, chainMin, chainMax);
            return true;
        });
}

void FilterChains(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                  const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax,
                  SimdLevel level) {
    FilterWithLazyLimits(
        WorkPlane, NoEdgeValue, [](double value) { return value == EdgeValue; },
        SumOf(ForwardChainPlane, BackwardChainPlane), ChainMin, ChainMax,
        [&](std::size_t first, std::int32_t chainMin, std::int32_t chainMax) {
            const auto kernel = KernelsOf(level).FilterChainRange;
            if (!kernel) return false;
            kernel(WorkPlane, ForwardChainPlane, BackwardChainPlane, first, chainMin, chainMax);
            return true;
        });
}

bool FilterChains16(double* WorkPlane, std::int8_t* flags, std::uint16_t* ChainLengths,
                    LazyInt& ChainMin, LazyInt& ChainMax, SimdLevel level) {
    const KernelTable& kernels = KernelsOf(level);
    if (!kernels.FilterChainRange16) return false;
    kernels.EdgeFlags(WorkPlane, flags);
    if (!ComputeChainLengths16FromFlags(flags, ChainLengths, level)) return false;
    // The flags keep marking the pixels filtered before `first`; the kernel reads only from there.
    FilterWithLazyLimits(
        WorkPlane, NoEdgeValue, [](double value) { return value == EdgeValue; },
        LengthOf(ChainLengths), ChainMin, ChainMax,
        [&](std::size_t first, std::int32_t chainMin, std::int32_t chainMax) {
            kernels.FilterChainRange16(WorkPlane, flags, ChainLengths, first, chainMin, chainMax);
            return true;
        });
    return true;
}

void FilterEdgeMapChains(double* WorkPlane, std::int32_t* ForwardChainPlane,
                         std::int32_t* BackwardChainPlane, std::int8_t* flags,
                         std::uint16_t* ChainLengths, LazyInt& ChainMin, LazyInt& ChainMax,
                         SimdLevel level) {
    if (FilterChains16(WorkPlane, flags, ChainLengths, ChainMin, ChainMax, level)) return;
    ComputeChainPlanes(WorkPlane, ForwardChainPlane, BackwardChainPlane, flags, level);
    FilterChains(WorkPlane, ForwardChainPlane, BackwardChainPlane, ChainMin, ChainMax, level);
}

}  // namespace plate::fast
