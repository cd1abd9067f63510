/*
 * Gives each edge pixel inside the margin the length of the longest chain of edge pixels that
 * reaches it from each of two opposite directions, then clears those whose two lengths add up to a
 * value out of range. ComputeChainPlanes has to run first, since FilterChains only reads the two
 * planes; the edge map itself changes in FilterChains alone.
 */
#include "plate/chain_filter.h"

#include <algorithm>

namespace plate {

namespace {
struct Offset {
    int dx, dy;
};
// Forward sets; the backward sets are their reflections (dx, dy) -> (-dx, -dy).
constexpr Offset DirectSet[4] = {{-1, -1}, {-1, 0}, {0, -1}, {+1, -1}};
// Steps of two pixels, which bridge a one-pixel gap; ChainMargin keeps them inside the plane.
constexpr Offset GapSet[6] = {{-2, 0}, {-2, -1}, {-1, -2}, {0, -2}, {+1, -2}, {+2, -1}};

bool IsEdge(const double* WorkPlane, int x, int y) {
    return WorkPlane[PixelIndex(x, y)] == EdgeValue;
}

// Longest chain reaching (x, y) along the given direction (sign +1: forward sets, -1: backward).
std::int32_t ChainStep(const double* WorkPlane, const std::int32_t* plane, int x, int y, int sign) {
    bool directEdge = false;
    for (const Offset& o : DirectSet)
        directEdge = directEdge || IsEdge(WorkPlane, x + sign * o.dx, y + sign * o.dy);
    std::int32_t m = 0;
    // An edge among the direct neighbours rules out the gap set, even where that holds a longer
    // chain: a direct neighbour at 3 and a gap neighbour at 9 give 4. Neighbours that are not
    // edges hold 0 and cannot win.
    if (directEdge) {
        for (const Offset& o : DirectSet)
            m = std::max(m, plane[PixelIndex(x + sign * o.dx, y + sign * o.dy)]);
    } else {
        for (const Offset& o : GapSet)
            m = std::max(m, plane[PixelIndex(x + sign * o.dx, y + sign * o.dy)]);
    }
    return m + 1;
}
}  // namespace

void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane) {
    const int first = ChainMargin;
    const int lastX = FrameWidth - 1 - ChainMargin, lastY = FrameHeight - 1 - ChainMargin;
    for (int y = first; y <= lastY; ++y) {
        for (int x = first; x <= lastX; ++x) {
            const std::size_t i = PixelIndex(x, y);
            ForwardChainPlane[i] = 0;
            BackwardChainPlane[i] = 0;
            if (!IsEdge(WorkPlane, x, y)) continue;
            // The forward offsets point to rows above or to the left in this row, so their values
            // are already final.
            ForwardChainPlane[i] = ChainStep(WorkPlane, ForwardChainPlane, x, y, +1);
        }
    }
    // The reverse order does the same for the reflected offsets.
    for (int y = lastY; y >= first; --y) {
        for (int x = lastX; x >= first; --x) {
            if (!IsEdge(WorkPlane, x, y)) continue;
            BackwardChainPlane[PixelIndex(x, y)] =
                ChainStep(WorkPlane, BackwardChainPlane, x, y, -1);
        }
    }
}

void FilterChains(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                  const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax) {
    for (std::size_t i = 0; i < PlaneSize; ++i) {
        // The pixel counts in both lengths: an isolated one gets 1 + 1 = 2, a straight run of five
        // gets 6 throughout.
        if (WorkPlane[i] != EdgeValue) continue;
        // Both values are at most a few hundred thousand, so the sum cannot overflow.
        const std::int32_t ChainLength = ForwardChainPlane[i] + BackwardChainPlane[i];
        if (ChainMax.get() < ChainLength || ChainLength < ChainMin.get())
            WorkPlane[i] = NoEdgeValue;
    }
}

}  // namespace plate
