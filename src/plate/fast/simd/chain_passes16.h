// The chain passes and filter of chain_filter.h with 16-bit chain values, 32 pixels a vector,
// for AVX-512 only. A chain value counts edge pixels along a chain, each visited before the
// pixel itself, so no value exceeds the number of edge pixels: with at most 32,766 of them every
// value fits 16 bits, and the sum of two fits them unsigned. Callers check the count first.
//
// Only the chain lengths (forward + backward value) are kept: the backward pass runs through a
// ring of three rows and adds its values into the forward plane as it goes, which thereby becomes
// the plane of lengths. The filter then reads one plane instead of two, and no backward plane is
// written at all.
#pragma once

#include "plate/fast/simd/chain_filter.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

#if PLATE_SIMD_WIDTH == 8
inline constexpr int L16 = 32;  // 16-bit lanes per vector

// The edge pixels among the 32 flags from p, one bit each.
inline __mmask32 FlagMask(const std::int8_t* p) {
    return _mm256_movepi8_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

inline std::int64_t EdgeCount(const std::int8_t* flags) {
    std::int64_t count = 0;
    std::size_t i = 0;
    for (; i + 64 <= PlaneSize; i += 64)
        count += __builtin_popcountll(
            _mm512_movepi8_mask(_mm512_loadu_si512(reinterpret_cast<const void*>(flags + i))));
    for (; i < PlaneSize; ++i) count += flags[i] != 0;
    return count;
}

// ResolveSameRow of chain_filter.h for 32 lanes: tables of 64 lanes, five rounds. The rounds
// look along the links inside the vector only, with the vector before standing in as values
// below any chain value, so that they need nothing of it; a chain that ends in the vector before
// takes that final value (plus its length) at the end. A row's vectors thereby depend on each
// other through one permutation, an addition and a maximum, and their rounds can overlap.
template <int dir>
inline __m512i ResolveSameRow16(__m512i value, const std::int16_t* beforeAt, __mmask32 fix,
                                __mmask32 direct) {
    const __m512i lane = _mm512_add_epi16(
        _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                         12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
        _mm512_set1_epi16(L16));
    const __m512i one = _mm512_set1_epi16(1), two = _mm512_set1_epi16(2);
    const __m512i step = _mm512_mask_blend_epi16(direct, two, one);
    __m512i link = dir > 0 ? _mm512_sub_epi16(lane, step) : _mm512_add_epi16(lane, step);
    link = _mm512_and_si512(link, _mm512_set1_epi16(2 * L16 - 1));
    // Each lane's pointer (table entry, 6 bits) and the links it lies ahead (`off`, at most 33)
    // packed as off x 256 + pointer: the permutations read only an index's low 6 bits, so the
    // packed value serves as the index, and one permutation fetches both halves of the entry
    // pointed at. Entries 0 ... 31 (the vector before) point at themselves, 0 links on.
    const __m512i pointer = _mm512_mask_blend_epi16(fix, lane, link);
    __m512i packed = _mm512_mask_add_epi16(pointer, fix, pointer, _mm512_set1_epi16(0x100));
    const __m512i selfBefore = _mm512_sub_epi16(lane, _mm512_set1_epi16(L16));
    const __m512i offMask = _mm512_set1_epi16(static_cast<short>(0xFF00));
    // Chain values are at least 0 and chains at most 32 long: no sum with this one reaches 0.
    const __m512i unknown = _mm512_set1_epi16(-0x4000);
    // After round r every lane has looked 2^(r+1) - 1 links along its chain and points 2^(r+1)
    // links on, or at the chain's end. A chain has at most 31 links inside the vector and one more
    // into the vector before, so five rounds reach every end. (Always five: stopping when the
    // pointers settle costs more in mispredicted branches than the rounds it saves.)
#pragma GCC unroll 5
    for (int round = 0; round < 5; ++round) {
        const __m512i gained = _mm512_add_epi16(_mm512_permutex2var_epi16(unknown, packed, value),
                                                _mm512_srli_epi16(packed, 8));
        value = _mm512_max_epi16(value, gained);
        // The entry pointed at: its pointer, and its links added to this lane's.
        packed = _mm512_add_epi16(_mm512_permutex2var_epi16(selfBefore, packed, packed),
                                  _mm512_and_si512(packed, offMask));
    }
    // Every pointer is at its chain's end; those in the vector before (entries 0 ... 31) add its
    // final value.
    const __mmask32 endsBefore = _mm512_testn_epi16_mask(packed, _mm512_set1_epi16(L16));
    const __m512i before = _mm512_loadu_si512(beforeAt);
    return _mm512_mask_max_epi16(
        value, endsBefore, value,
        _mm512_add_epi16(_mm512_permutexvar_epi16(packed, before), _mm512_srli_epi16(packed, 8)));
}

inline __m512i Load16(const std::int16_t* p) { return _mm512_loadu_si512(p); }

// One row of a pass (PassRowResolved of chain_filter.h with 16-bit values): row y into f0, from
// f1 and f2, the rows visited one and two before. Each row holds FrameWidth values with its
// border columns at 0; f0 must stay readable for one vector past either end of the row (the
// vector visited before the first one, partly outside the row, is read but only its lanes in
// the border are ever used).
//
// The backward pass also adds each vector's values into `lengths` (row y of the forward plane),
// right when it has them: read back from f0 later, at other offsets, they would wait on the
// stores. The last vector of a row overlaps the one before; its overlapping lanes, added
// already, are left out.
template <int dir>
inline void PassRow16(const std::int8_t* flags, int y, std::int16_t* f0, const std::int16_t* f1,
                      const std::int16_t* f2, std::int16_t* lengths = nullptr) {
    const std::int8_t* e0 = flags + PixelIndex(0, y);
    const std::int8_t* e1 = flags + PixelIndex(0, y - dir);
    const __m512i one = _mm512_set1_epi16(1);
    int addedFrom = FrameWidth;  // the backward pass has added columns addedFrom and on
    ForEachPassVector<dir, L16>([&](int x) {
        const __mmask32 edge = FlagMask(e0 + x);
        if (edge == 0) {
            // Most of a frame has no edge: nothing but zeros to write, and nothing to add.
            _mm512_storeu_si512(f0 + x, _mm512_setzero_si512());
        } else {
            const __mmask32 near = FlagMask(e1 + x - 1) | FlagMask(e1 + x) | FlagMask(e1 + x + 1);
            const __mmask32 beside = FlagMask(e0 + x - dir), twoBeside = FlagMask(e0 + x - 2 * dir);
            const __mmask32 direct = near | beside;
            const __m512i fromDirect = _mm512_max_epi16(
                _mm512_max_epi16(Load16(f1 + x - 1), Load16(f1 + x)), Load16(f1 + x + 1));
            const __m512i fromGap = _mm512_max_epi16(
                _mm512_max_epi16(_mm512_max_epi16(Load16(f1 + x - 2), Load16(f1 + x + 2)),
                                 _mm512_max_epi16(Load16(f2 + x - 1), Load16(f2 + x))),
                Load16(f2 + x + 1));
            const __m512i before = _mm512_mask_blend_epi16(direct, fromGap, fromDirect);
            __m512i value = _mm512_maskz_add_epi16(edge, before, one);
            const __mmask32 fix = edge & ((direct & beside) | (~direct & twoBeside));
            if (fix != 0) {
                // The 32 pixels visited just before, final: memory order below x for the
                // forward pass, above x + 31 for the backward one.
                value = ResolveSameRow16<dir>(value, f0 + x - dir * L16, fix, direct);
            }
            _mm512_storeu_si512(f0 + x, value);
            if constexpr (dir < 0) {
                const __mmask32 fresh =
                    x + L16 > addedFrom ? (__mmask32{1} << (addedFrom - x)) - 1 : ~__mmask32{0};
                _mm512_mask_storeu_epi16(lengths + x, fresh,
                                         _mm512_add_epi16(Load16(lengths + x), value));
            }
        }
        addedFrom = x;
    });
}

// Both passes, leaving every pixel's chain length in ChainLengths, whose border must be 0.
inline void ChainLengths16Vec(const std::int8_t* flags, std::uint16_t* ChainLengths) {
    std::int16_t* const forward = reinterpret_cast<std::int16_t*>(ChainLengths);
    const auto row = [forward](int y) { return forward + PixelIndex(0, y); };
    for (int y = ChainMargin; y <= FrameHeight - 1 - ChainMargin; ++y)
        PassRow16<+1>(flags, y, row(y), row(y - 1), row(y - 2));
    // Backward rows y, y + 1 and y + 2 in ring[y % 3] and the two others; the rows below the
    // interior and every border column stay 0, and a vector of padding follows each row.
    alignas(64) std::int16_t ring[3][FrameWidth + L16] = {};
    for (int y = FrameHeight - 1 - ChainMargin; y >= ChainMargin; --y) {
        // Forward + backward into the forward row, at most 65,532: read unsigned from here on.
        PassRow16<-1>(flags, y, ring[y % 3], ring[(y + 1) % 3], ring[(y + 2) % 3], row(y));
    }
}

// The filter from pixel `start` on with 16-bit chain lengths, over the edge pixels that `flags`
// marks, the filtered ones handed to remove(i, bits) as in FilterFlagsInBlocks. The lengths (at
// most 65,532) are compared as 32-bit integers, half a vector at a time. Every block goes
// through the same instructions, edges or not: branching on them mispredicts too often.
template <typename Remove>
inline void FilterFlagsRange16Vec(const std::int8_t* flags, const std::uint16_t* ChainLengths,
                                  std::size_t start, std::int32_t chainMin, std::int32_t chainMax,
                                  Remove remove) {
    const __m512i low = _mm512_set1_epi32(chainMin), high = _mm512_set1_epi32(chainMax);
    const auto outside = [&](__m512i length) -> std::uint64_t {
        return _mm512_cmpgt_epi32_mask(length, high) | _mm512_cmplt_epi32_mask(length, low);
    };
    FilterFlagsInBlocks<L16>(
        flags, start, chainMin, chainMax,
        [ChainLengths](std::size_t k) { return std::int32_t{ChainLengths[k]}; },
        [&](std::size_t i) -> std::uint64_t {
            const __mmask32 edge = FlagMask(flags + i);
            const __m512i length = _mm512_loadu_si512(ChainLengths + i);
            return edge &
                   (outside(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(length))) |
                    outside(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(length, 1))) << 16);
        },
        remove);
}

// FilterChainFlagsRangeVec with 16-bit lengths: a filtered pixel's flag becomes 0.
inline void FilterChainFlagsRange16Vec(std::int8_t* flags, const std::uint16_t* ChainLengths,
                                       std::size_t start, std::int32_t chainMin,
                                       std::int32_t chainMax) {
    FilterFlagsRange16Vec(flags, ChainLengths, start, chainMin, chainMax,
                          [flags](std::size_t i, std::uint64_t drop) {
                              _mm256_mask_storeu_epi8(flags + i, static_cast<__mmask32>(drop),
                                                      _mm256_setzero_si256());
                          });
}

// FilterChainRangeVec with 16-bit lengths, `flags` marking WorkPlane's edges: only the filtered
// pixels are written.
inline void FilterChainRange16Vec(double* WorkPlane, const std::int8_t* flags,
                                  const std::uint16_t* ChainLengths, std::size_t start,
                                  std::int32_t chainMin, std::int32_t chainMax) {
    FilterFlagsRange16Vec(flags, ChainLengths, start, chainMin, chainMax,
                          [WorkPlane](std::size_t i, std::uint64_t drop) {
                              const __m512d none = _mm512_set1_pd(NoEdgeValue);
                              for (int q = 0; q < L16; q += 8)
                                  _mm512_mask_storeu_pd(WorkPlane + i + q,
                                                        static_cast<__mmask8>(drop >> q), none);
                          });
}
#endif

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
