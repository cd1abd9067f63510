// Vectors of W doubles (and of W or 2W integers) for the vector kernels, written once for every
// width. Each instruction-set translation unit is compiled for its instruction set, defines
// PLATE_SIMD_NAMESPACE and PLATE_SIMD_WIDTH and then includes the kernels; the namespace keeps
// the compilations of the same source apart, so that no function built for a wide instruction
// set is ever called on a processor without it.
#pragma once

#ifndef PLATE_SIMD_NAMESPACE
#error "include the vector kernels only from an instruction-set translation unit"
#endif

#include <immintrin.h>

#include <cstdint>
#include <utility>

namespace plate::fast::PLATE_SIMD_NAMESPACE {

inline constexpr int W = PLATE_SIMD_WIDTH;  // doubles per vector
static_assert(W == 4 || W == 8);

typedef double VD __attribute__((vector_size(W * 8)));
typedef std::int64_t VI __attribute__((vector_size(W * 8)));  // lane masks (-1 or 0), bits
typedef std::uint64_t VU __attribute__((vector_size(W * 8)));
typedef std::uint32_t VC __attribute__((vector_size(W * 4)));  // W colour values
typedef std::int32_t VN __attribute__((vector_size(W * 4)));   // W 32-bit integers
typedef std::int32_t VK __attribute__((vector_size(W * 8)));   // 2W 32-bit integers

inline VD LoadD(const double* p) {
    VD v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreD(double* p, VD v) { __builtin_memcpy(p, &v, sizeof v); }
template <typename V, typename T>
inline V Load(const T* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
inline void Store(T* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline VD Splat(double x) { return VD{} + x; }
inline VI SplatI(std::int64_t x) { return VI{} + x; }

inline VI Bits(VD v) { return reinterpret_cast<VI>(v); }
inline VD FromBits(VI v) { return reinterpret_cast<VD>(v); }

inline VD Abs(VD v) { return FromBits(Bits(v) & SplatI(0x7FFFFFFFFFFFFFFF)); }
inline VD Select(VI mask, VD a, VD b) { return mask ? a : b; }

// The few operations that vector extensions do not express, per instruction set.
#if PLATE_SIMD_WIDTH == 4
// One bit per lane, lane 0 in bit 0.
inline unsigned MaskBits(VI mask) {
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
}
// a x b + c with a single rounding.
inline VD FusedMultiplyAdd(VD a, VD b, VD c) {
    return reinterpret_cast<VD>(_mm256_fmadd_pd(
        reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b), reinterpret_cast<__m256d>(c)));
}
// The low 32 bits of each lane of a times those of b, as 64-bit products.
inline VU MulLow32(VU a, VU b) {
    return reinterpret_cast<VU>(
        _mm256_mul_epu32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
// base[index[k]] for each lane k.
inline VD Gather(const double* base, VI index) {
    return reinterpret_cast<VD>(_mm256_i64gather_pd(base, reinterpret_cast<__m256i>(index), 8));
}
#else
inline unsigned MaskBits(VI mask) {
    return static_cast<unsigned>(_mm512_movepi64_mask(reinterpret_cast<__m512i>(mask)));
}
inline VD FusedMultiplyAdd(VD a, VD b, VD c) {
    return reinterpret_cast<VD>(_mm512_fmadd_pd(
        reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b), reinterpret_cast<__m512d>(c)));
}
inline VU MulLow32(VU a, VU b) {
    return reinterpret_cast<VU>(
        _mm512_mul_epu32(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
inline VD Gather(const double* base, VI index) {
    return reinterpret_cast<VD>(_mm512_i64gather_pd(reinterpret_cast<__m512i>(index), base, 8));
}
#endif
inline bool AllSet(VI mask) { return MaskBits(mask) == (1u << W) - 1; }

// Lane masks as the instruction set keeps them: a vector of -1/0 for AVX2, a mask register for
// AVX-512. Comparisons are ordered (false when either side is NaN).
#if PLATE_SIMD_WIDTH == 4
using Mask = VI;
inline Mask LessEqual(VD a, VD b) { return a <= b; }
inline Mask Less(VD a, VD b) { return a < b; }
inline Mask EveryLane() { return SplatI(-1); }
// The lanes of `where` in which a == b.
inline Mask EqualWhere(Mask where, VD a, VD b) { return where & (a == b); }
inline Mask PowerOfTwoMask(VD v) { return (Bits(v) & SplatI(0x000FFFFFFFFFFFFF)) == SplatI(0); }
inline VD Blend(Mask m, VD ifSet, VD ifClear) { return m ? ifSet : ifClear; }
inline unsigned LaneBits(Mask m) { return MaskBits(m); }
#else
using Mask = __mmask8;
inline Mask LessEqual(VD a, VD b) {
    return _mm512_cmp_pd_mask(reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b),
                              _CMP_LE_OQ);
}
inline Mask Less(VD a, VD b) {
    return _mm512_cmp_pd_mask(reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b),
                              _CMP_LT_OQ);
}
inline Mask EveryLane() { return 0xFF; }
// A masked comparison: in a chain of them the lanes stay in a mask register.
inline Mask EqualWhere(Mask where, VD a, VD b) {
    return _mm512_mask_cmp_pd_mask(where, reinterpret_cast<__m512d>(a),
                                   reinterpret_cast<__m512d>(b), _CMP_EQ_OQ);
}
inline Mask PowerOfTwoMask(VD v) {
    return _mm512_testn_epi64_mask(reinterpret_cast<__m512i>(v),
                                   _mm512_set1_epi64(0x000FFFFFFFFFFFFF));
}
inline VD Blend(Mask m, VD ifSet, VD ifClear) {
    return reinterpret_cast<VD>(_mm512_mask_blend_pd(m, reinterpret_cast<__m512d>(ifClear),
                                                     reinterpret_cast<__m512d>(ifSet)));
}
inline unsigned LaneBits(Mask m) { return m; }
#endif
inline constexpr unsigned AllLanes = (1u << W) - 1;

inline VD Min(VD a, VD b) { return a < b ? a : b; }
inline VD Max(VD a, VD b) { return a > b ? a : b; }

// Rows become columns: afterwards rows[j][k] holds what rows[k][j] held. Each stage swaps one bit
// of the row index with the same bit of the column index.
#if defined(__clang__)
// Clang's shuffle takes constant lane indices only, hence the index pack: lane j takes the
// partner's element when bit `Bit` of j differs.
template <int Bit, int... J>
inline void SwapStageBit(VD& a, VD& b, std::integer_sequence<int, J...>) {
    const VD low = __builtin_shufflevector(a, b, ((J & Bit) ? W + (J ^ Bit) : J)...);
    const VD high = __builtin_shufflevector(a, b, ((J & Bit) ? W + J : (J ^ Bit))...);
    a = low;
    b = high;
}
template <int Bit>
inline void TransposeStage(VD (&rows)[W]) {
    for (int i = 0; i < W; ++i)
        if (!(i & Bit))
            SwapStageBit<Bit>(rows[i], rows[i | Bit], std::make_integer_sequence<int, W>{});
}
#else
template <int Bit>
inline void TransposeStage(VD (&rows)[W]) {
    VI low, high;  // lane j takes the partner's element when bit `Bit` of j differs
#pragma GCC unroll 8
    for (int j = 0; j < W; ++j) {
        low[j] = (j & Bit) ? W + (j ^ Bit) : j;
        high[j] = (j & Bit) ? W + j : (j ^ Bit);
    }
#pragma GCC unroll 8
    for (int i = 0; i < W; ++i) {
        if (i & Bit) continue;
        const VD a = rows[i], b = rows[i | Bit];
        rows[i] = __builtin_shuffle(a, b, low);
        rows[i | Bit] = __builtin_shuffle(a, b, high);
    }
}
#endif
inline void Transpose(VD (&rows)[W]) {
    TransposeStage<1>(rows);
    TransposeStage<2>(rows);
    if constexpr (W == 8) TransposeStage<4>(rows);
}

// The error of a + b rounded to double: a + b == s + TwoSumError(a, b, s) exactly (Knuth's
// TwoSum; needs no ordering of a and b, only that nothing overflows).
inline VD TwoSumError(VD a, VD b, VD s) {
    const VD bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

// 2^e for the binade of each lane (|v| with the significand cleared); 0 for zero.
inline VD BinadeOf(VD v) { return FromBits(Bits(v) & SplatI(0x7FF0000000000000)); }

// Whether the significand's last bit is set.
inline VI OddSignificand(VD v) { return (Bits(v) & SplatI(1)) != SplatI(0); }

// Whether the significand is 1.000...: v is a power of two (or zero).
inline VI PowerOfTwo(VD v) { return (Bits(v) & SplatI(0x000FFFFFFFFFFFFF)) == SplatI(0); }

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
