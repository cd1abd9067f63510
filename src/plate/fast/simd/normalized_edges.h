// Edge flags straight from the luminance and the block gains of its normalization, for a run
// that does not show NormalizedPlane: each normalized row is made when the edge decisions first
// need it and kept only while they do, so the plane is never written out and read back.
#pragma once

#include "plate/fast/simd/edge_map.h"
#include "plate/fast/simd/normalization.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

// False, having written nothing, where the edge kernels would decline the normalized plane
// (judged by the gains' bound on its magnitudes, which stands in for its largest magnitude).
inline bool NormalizedEdgeFlagsVec(const double* WorkPlane, const BlockGains& gains,
                                   long double EdgeThreshold, std::int8_t* flags) {
    const EdgeBand band = EdgeBandFor(NormalizedMagnitudeBound(gains), EdgeThreshold);
    switch (band.kind) {
        case EdgeBand::Decline: return false;
        case EdgeBand::AllEdges:
        case EdgeBand::NoEdges: StoreUniformDecisions(band, flags); return true;
        case EdgeBand::Decide: break;
    }
    NormalizedRows normalized(WorkPlane, gains);
    // Row y lives in ring[y % 3]; columns right of the processed area are never written.
    alignas(64) double ring[3][FrameWidth] = {};
    WalkRowsForDecisions(
        [&](int y) -> const double* {
            double* row = ring[y % 3];
            if (y < NormAreaHeight)
                normalized.row(y, row);
            else if (y < NormAreaHeight + 3)  // each buffer once; they stay 0.0 afterwards
                __builtin_memset(row, 0, NormAreaWidth * sizeof(double));
            return row;
        },
        [&](int y, const double* previous, const double* next, const double* const (&rows)[3]) {
            DecideRow(previous, next, band, rows, EdgeThreshold, flags + PixelIndex(0, y));
        });
    return true;
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
