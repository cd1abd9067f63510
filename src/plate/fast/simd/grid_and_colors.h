// Vector edge counts per block and display colours.
#pragma once

#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

inline void CountEdgeBlocksVec(const double* WorkPlane, std::int32_t* BlockCountGrid) {
    for (int r = 0; r < BlockRows; ++r) {
        std::int32_t* counts = BlockCountGrid + BlockIndex(0, r);
        for (int c = 0; c < BlockColumns; ++c) counts[c] = 0;
        for (int dy = 0; dy < BlockSize; ++dy) {
            const double* row = WorkPlane + PixelIndex(0, r * BlockSize + dy);
            for (int c = 0; c < BlockColumns; ++c) {
                unsigned edges = 0;
                for (int k = 0; k < BlockSize; k += W)
                    edges |= LaneBits(LessEqual(Abs(LoadD(row + c * BlockSize + k)), Splat(0.0)))
                             << k;
                counts[c] += __builtin_popcount(edges);
            }
        }
    }
}

// The same counts from the flag plane of a run that keeps the edge map as flags (-1 at an edge,
// 0 elsewhere; only the low bit is read): the flags of a block row's eight rows are added
// bytewise (at most 8 a byte), and one byte-sum instruction then gives every 8-pixel block of
// the vector its count in a 64-bit lane.
inline void CountEdgeFlagBlocksVec(const std::int8_t* flags, std::int32_t* BlockCountGrid) {
    static_assert(BlockSize == 8);
#if PLATE_SIMD_WIDTH == 8
    constexpr int Bytes = 64;
#else
    constexpr int Bytes = 32;
#endif
    static_assert(FrameWidth % Bytes == 0);
    for (int r = 0; r < BlockRows; ++r) {
        for (int x = 0; x < FrameWidth; x += Bytes) {
            const std::int8_t* first = flags + PixelIndex(x, r * BlockSize);
            std::int32_t* counts = BlockCountGrid + BlockIndex(x / BlockSize, r);
#if PLATE_SIMD_WIDTH == 8
            const __m512i low = _mm512_set1_epi8(1);
            __m512i sum = _mm512_setzero_si512();
            for (int dy = 0; dy < BlockSize; ++dy)
                sum = _mm512_add_epi8(
                    sum, _mm512_and_si512(_mm512_loadu_si512(first + PixelIndex(0, dy)), low));
            // (The masked form: GCC 12's unmasked one passes an undefined vector.)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(counts),
                _mm512_maskz_cvtepi64_epi32(0xFF, _mm512_sad_epu8(sum, _mm512_setzero_si512())));
#else
            const __m256i low = _mm256_set1_epi8(1);
            __m256i sum = _mm256_setzero_si256();
            for (int dy = 0; dy < BlockSize; ++dy)
                sum = _mm256_add_epi8(
                    sum, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                              first + PixelIndex(0, dy))),
                                          low));
            // Four 64-bit lanes below 2^7, their low halves gathered into the low 128 bits.
            const __m256i sums = _mm256_sad_epu8(sum, _mm256_setzero_si256());
            const __m256i packed =
                _mm256_permutevar8x32_epi32(sums, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), _mm256_castsi256_si128(packed));
#endif
        }
    }
}

// The gray of the low byte of the truncated value, b | b << 8 | b << 16.
inline void DisplayColorsVec(const double* WorkPlane, ColorValue* colors) {
    for (std::size_t i = 0; i < PlaneSize; i += W) {
        const VN truncated = __builtin_convertvector(LoadD(WorkPlane + i), VN);
        const VN low = truncated & 0xFF;
        Store<VN>(reinterpret_cast<std::int32_t*>(colors) + i, low * 0x010101);
    }
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
