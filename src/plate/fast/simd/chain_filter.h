// Vector edge-chain passes and filter.
//
// A pass computes, for each interior edge pixel in its visiting order, 1 + the largest chain value
// over the direct set, or over the gap set when the direct set holds no edge. Everything but the
// same-row member of those sets lies in the two rows visited before, so a whole row is computed
// at once from them: P(x) = the maximum over the members in earlier rows, and the provisional
// value 1 + P(x) at each edge. The same-row member (x - 1 in the direct set, x - 2 in the gap set,
// mirrored for the backward pass) raises that value only where it is itself an edge; those pixels
// are then finished one by one in visiting order, each from an already final value.
#pragma once

#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

inline constexpr int L = 2 * W;  // 32-bit lanes per vector

// L flags widened to 32-bit lanes.
inline VK LoadFlags(const std::int8_t* p) {
#if PLATE_SIMD_WIDTH == 4
    return reinterpret_cast<VK>(
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
#else
    return reinterpret_cast<VK>(
        _mm512_cvtepi8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
#endif
}
inline bool NoFlagSet(const std::int8_t* p) {
    std::uint64_t words[L / 8];
    __builtin_memcpy(words, p, L);
    std::uint64_t any = 0;
    for (int i = 0; i < L / 8; ++i) any |= words[i];
    return any == 0;
}
inline VK MaxK(VK a, VK b) { return a > b ? a : b; }
inline unsigned LaneBitsK(VK mask) {
#if PLATE_SIMD_WIDTH == 4
    return static_cast<unsigned>(_mm256_movemask_ps(reinterpret_cast<__m256>(mask)));
#else
    return static_cast<unsigned>(_mm512_movepi32_mask(reinterpret_cast<__m512i>(mask)));
#endif
}

// W flag bytes for each pattern of W lane bits.
struct FlagBytes {
    std::uint64_t pattern[1 << W];
    constexpr FlagBytes() : pattern() {
        for (unsigned bits = 0; bits < (1u << W); ++bits)
            for (int k = 0; k < W; ++k)
                if (bits & (1u << k)) pattern[bits] |= std::uint64_t{0xFF} << (8 * k);
    }
};
inline constexpr FlagBytes EdgeFlagPatterns{};

// -1 where WorkPlane holds an edge (exactly 0.0), 0 elsewhere.
inline void EdgeFlagsVec(const double* WorkPlane, std::int8_t* flags) {
    for (std::size_t i = 0; i < PlaneSize; i += W) {
        const std::uint64_t bytes =
            EdgeFlagPatterns.pattern[LaneBits(LessEqual(Abs(LoadD(WorkPlane + i)), Splat(0.0)))];
        __builtin_memcpy(flags + i, &bytes, W);
    }
}

inline constexpr int PassFirst = 2, PassLast = FrameWidth - 3;  // interior columns 2 ... 381
inline constexpr int RowWords = FrameWidth / 64;

// One vector of a pass row before the same-row fix-up: each edge pixel's value from the rows
// before (direct set, or gap set when no direct neighbour is an edge), and which lanes still
// depend on a same-row member (x - dir when direct, x - 2 dir otherwise).
struct PassVector {
    VK value;
    VK isDirect;
    VK needsFix;
};

template <int dir>
inline PassVector PassVectorAt(const std::int8_t* e0, const std::int8_t* e1, const std::int32_t* f1,
                               const std::int32_t* f2, int x) {
    const VK one = VK{} + 1;
    const VK edge = LoadFlags(e0 + x);
    const VK near = LoadFlags(e1 + x - 1) | LoadFlags(e1 + x) | LoadFlags(e1 + x + 1);
    const VK beside = LoadFlags(e0 + x - dir), twoBeside = LoadFlags(e0 + x - 2 * dir);
    const VK isDirect = near | beside;
    const VK fromDirect = MaxK(MaxK(Load<VK>(f1 + x - 1), Load<VK>(f1 + x)), Load<VK>(f1 + x + 1));
    const VK fromGap = MaxK(MaxK(MaxK(Load<VK>(f1 + x - 2), Load<VK>(f1 + x + 2)),
                                 MaxK(Load<VK>(f2 + x - 1), Load<VK>(f2 + x))),
                            Load<VK>(f2 + x + 1));
    const VK before = isDirect ? fromDirect : fromGap;
    return {edge & (before + one), isDirect, edge & (isDirect ? beside : twoBeside)};
}

// Calls visit(x) with the first column of each vector of `lanes` interior pixels of a pass row,
// in the order that `dir` gives (+1: left to right). The last vector overlaps its predecessor;
// it recomputes the same values.
template <int dir, int lanes, typename Visit>
inline void ForEachPassVector(Visit visit) {
    constexpr int firstX = dir > 0 ? PassFirst : PassLast + 1 - lanes;
    constexpr int lastX = dir > 0 ? PassLast + 1 - lanes : PassFirst;
    for (int x = firstX;; x += dir * lanes) {
        if (dir > 0 ? x > lastX : x < lastX) x = lastX;
        visit(x);
        if (x == lastX) break;
    }
}

// One row of a pass: `dir` +1 forward, -1 backward. Row y - dir and y - 2 dir are final.
template <int dir>
inline void PassRow(const std::int8_t* flags, std::int32_t* plane, int y) {
    const std::int8_t* e0 = flags + PixelIndex(0, y);
    const std::int8_t* e1 = flags + PixelIndex(0, y - dir);
    const std::int32_t* f1 = plane + PixelIndex(0, y - dir);
    const std::int32_t* f2 = plane + PixelIndex(0, y - 2 * dir);
    std::int32_t* f0 = plane + PixelIndex(0, y);
    std::uint64_t fix[RowWords] = {}, direct[RowWords] = {};
    // Vectors in memory order; the same-row members are applied afterwards.
    ForEachPassVector<+1, L>([&](int x) {
        if (NoFlagSet(e0 + x)) {
            // Most of a frame has no edge: nothing but zeros to write.
            Store<VK>(f0 + x, VK{});
            return;
        }
        const PassVector step = PassVectorAt<dir>(e0, e1, f1, f2, x);
        Store<VK>(f0 + x, step.value);
        const std::uint64_t fixBits = LaneBitsK(step.needsFix);
        const std::uint64_t directBits = LaneBitsK(step.isDirect);
        const int word = x / 64, bit = x % 64;
        fix[word] |= fixBits << bit;
        direct[word] |= directBits << bit;
        if (bit + L > 64) {
            fix[word + 1] |= fixBits >> (64 - bit);
            direct[word + 1] |= directBits >> (64 - bit);
        }
    });
    // The same-row members, in visiting order.
    for (int i = 0; i < RowWords; ++i) {
        const int word = dir > 0 ? i : RowWords - 1 - i;
        std::uint64_t bits = fix[word];
        while (bits != 0) {
            const int bit = dir > 0 ? __builtin_ctzll(bits) : 63 - __builtin_clzll(bits);
            bits &= ~(std::uint64_t{1} << bit);
            const int x = word * 64 + bit;
            const int from = (direct[word] >> bit) & 1 ? x - dir : x - 2 * dir;
            const std::int32_t value = f0[from] + 1;
            if (value > f0[x]) f0[x] = value;
        }
    }
}

#if PLATE_SIMD_WIDTH == 8
// The same-row members resolved inside the vector, for a row visited in vectors of L pixels in
// visiting order. A pixel that needs the fix-up takes max(its value, final value of its link + 1),
// its link being x - dir or x - 2 dir; unrolled, its final value is the largest of value(a) +
// (links from it to a) over the pixels a along its chain of links, which ends at a pixel that
// needs no fix-up or in the vector visited before (final already). Pointer jumping finds that
// maximum in at most five rounds of lane permutations: lanes 0 ... 15 of the tables are the
// vector before (in memory order), 16 ... 31 the current one, and each round doubles the length
// of chain that every lane has looked along.
template <int dir>
inline __m512i ResolveSameRow(__m512i value, __m512i before, __mmask16 fix, __mmask16 direct) {
    const __m512i lane =
        _mm512_setr_epi32(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    // The vector before in visiting order lies at lower lanes for the forward pass, at higher
    // lanes for the backward one; in the tables it is always lanes 0 ... 15, so the backward
    // pass's links (+1, +2 in memory order) count from the current lane to lanes past 31, which
    // wrap to 0 ... 15 when taken modulo 32 — the vector after in memory, visited before.
    const __m512i one = _mm512_set1_epi32(1), two = _mm512_set1_epi32(2);
    const __m512i step = _mm512_mask_blend_epi32(direct, two, one);
    __m512i link = dir > 0 ? _mm512_sub_epi32(lane, step) : _mm512_add_epi32(lane, step);
    link = _mm512_and_si512(link, _mm512_set1_epi32(31));
    __m512i ptr = _mm512_mask_blend_epi32(fix, lane, link);
    __m512i off = _mm512_maskz_mov_epi32(fix, one);
    // Lanes of the vector before: final values, linked to themselves at no cost.
    const __m512i selfBefore = _mm512_sub_epi32(lane, _mm512_set1_epi32(16));
    const __m512i zero = _mm512_setzero_si512();
    for (int round = 0; round < 5; ++round) {
        // Done when every chain has reached a pixel that is its own end.
        const __m512i next = _mm512_permutex2var_epi32(selfBefore, ptr, ptr);
        const __m512i gained = _mm512_add_epi32(_mm512_permutex2var_epi32(before, ptr, value), off);
        value = _mm512_max_epi32(value, gained);
        if (_mm512_cmpeq_epi32_mask(next, ptr) == 0xFFFF) break;
        off = _mm512_add_epi32(off, _mm512_permutex2var_epi32(zero, ptr, off));
        ptr = next;
    }
    return value;
}

// One row of a pass with the same-row fix-up done vector-wide.
template <int dir>
inline void PassRowResolved(const std::int8_t* flags, std::int32_t* plane, int y) {
    const std::int8_t* e0 = flags + PixelIndex(0, y);
    const std::int8_t* e1 = flags + PixelIndex(0, y - dir);
    const std::int32_t* f1 = plane + PixelIndex(0, y - dir);
    const std::int32_t* f2 = plane + PixelIndex(0, y - 2 * dir);
    std::int32_t* f0 = plane + PixelIndex(0, y);
    ForEachPassVector<dir, L>([&](int x) {
        if (NoFlagSet(e0 + x)) {
            // Most of a frame has no edge: nothing but zeros to write.
            Store<VK>(f0 + x, VK{});
        } else {
            const PassVector step = PassVectorAt<dir>(e0, e1, f1, f2, x);
            VK value = step.value;
            const auto fixBits = static_cast<__mmask16>(LaneBitsK(step.needsFix));
            if (fixBits != 0) {
                // The L pixels visited just before, final: memory order below x for the forward
                // pass, above x + L - 1 for the backward one.
                const __m512i visited = _mm512_loadu_si512(f0 + x - dir * L);
                value = reinterpret_cast<VK>(
                    ResolveSameRow<dir>(reinterpret_cast<__m512i>(value), visited, fixBits,
                                        static_cast<__mmask16>(LaneBitsK(step.isDirect))));
            }
            Store<VK>(f0 + x, value);
        }
    });
}
#endif

inline void ChainPassesVec(const std::int8_t* flags, std::int32_t* ForwardChainPlane,
                           std::int32_t* BackwardChainPlane) {
#if PLATE_SIMD_WIDTH == 8
    for (int y = ChainMargin; y <= FrameHeight - 1 - ChainMargin; ++y)
        PassRowResolved<+1>(flags, ForwardChainPlane, y);
    for (int y = FrameHeight - 1 - ChainMargin; y >= ChainMargin; --y)
        PassRowResolved<-1>(flags, BackwardChainPlane, y);
#else
    for (int y = ChainMargin; y <= FrameHeight - 1 - ChainMargin; ++y)
        PassRow<+1>(flags, ForwardChainPlane, y);
    for (int y = FrameHeight - 1 - ChainMargin; y >= ChainMargin; --y)
        PassRow<-1>(flags, BackwardChainPlane, y);
#endif
}

// The filter from pixel `start` on, with both limits known.
inline void FilterChainRangeVec(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                                const std::int32_t* BackwardChainPlane, std::size_t start,
                                std::int32_t chainMin, std::int32_t chainMax) {
    std::size_t i = start;
    const auto one = [&](std::size_t k) {
        if (WorkPlane[k] != EdgeValue) return;
        const std::int32_t length = ForwardChainPlane[k] + BackwardChainPlane[k];
        if (chainMax < length || length < chainMin) WorkPlane[k] = NoEdgeValue;
    };
    for (; i < PlaneSize && i % W != 0; ++i) one(i);
    const VN low = VN{} + chainMin, high = VN{} + chainMax;
    const VD none = Splat(NoEdgeValue);
    for (; i + W <= PlaneSize; i += W) {
        const VD v = LoadD(WorkPlane + i);
        const VI edge = v == Splat(0.0);
        if (MaskBits(edge) == 0) continue;  // no edge, nothing to filter or write
        const VN length = Load<VN>(ForwardChainPlane + i) + Load<VN>(BackwardChainPlane + i);
        const VI outside = __builtin_convertvector((high < length) | (length < low), VI);
        StoreD(WorkPlane + i, (outside & edge) ? none : v);
    }
    for (; i < PlaneSize; ++i) one(i);
}

// The filter over the edge pixels of a flag plane (-1 for an edge) from pixel `start` on, with
// lengthAt(k) the chain length of pixel k: one pixel at a time up to a multiple of `lanes`, then
// `lanes` at a time, where dropped(i) gives a bit for each edge pixel from i on whose length lies
// outside the limits; the rest one at a time again. remove(i, bits) removes pixel i + k for each
// bit k set in `bits`; it may clear those flags, as the flags of a block are read before any of
// its pixels is removed.
template <int lanes, typename LengthAt, typename Dropped, typename Remove>
inline void FilterFlagsInBlocks(const std::int8_t* flags, std::size_t start, std::int32_t chainMin,
                                std::int32_t chainMax, LengthAt lengthAt, Dropped dropped,
                                Remove remove) {
    std::size_t i = start;
    const auto one = [&](std::size_t k) {
        if (flags[k] == 0) return;
        const std::int32_t length = lengthAt(k);
        if (chainMax < length || length < chainMin) remove(k, std::uint64_t{1});
    };
    for (; i < PlaneSize && i % lanes != 0; ++i) one(i);
    for (; i + lanes <= PlaneSize; i += lanes) {
        remove(i, dropped(i));  // no branch on the data: blocks with and without edges alternate
    }
    for (; i < PlaneSize; ++i) one(i);
}

inline void FilterChainFlagsRangeVec(std::int8_t* flags, const std::int32_t* ForwardChainPlane,
                                     const std::int32_t* BackwardChainPlane, std::size_t start,
                                     std::int32_t chainMin, std::int32_t chainMax) {
    const VK low = VK{} + chainMin, high = VK{} + chainMax;
    FilterFlagsInBlocks<L>(
        flags, start, chainMin, chainMax,
        [&](std::size_t k) { return ForwardChainPlane[k] + BackwardChainPlane[k]; },
        [&](std::size_t i) -> std::uint64_t {
            if (NoFlagSet(flags + i)) return 0;
            const VK length = Load<VK>(ForwardChainPlane + i) + Load<VK>(BackwardChainPlane + i);
            return LaneBitsK(LoadFlags(flags + i) & ((high < length) | (length < low)));
        },
        [flags](std::size_t i, std::uint64_t drop) {
            for (; drop != 0; drop &= drop - 1) flags[i + __builtin_ctzll(drop)] = 0;
        });
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
