// The loops every decoded row goes through: the plain loops against what they must give, and the
// vector kernels (where this processor has them) against the plain loops, for every length (the
// vector steps and the samples after them), nothing written past the row. The samples read end
// where their allocation ends, so that the sanitizer build sees any read past them.
#include "picture/row_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace plate::picture {
namespace {

// Fills the room behind each output row of bytes; a changed value there means that a kernel wrote
// too far.
constexpr std::uint8_t Guard = 0xA5;
// 0 checks that an empty row writes nothing. 383 to 385 lie around the frame width, and 1153 is
// one more than the 3 * 384 samples of a frame row.
constexpr int Lengths[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 33, 383, 384, 385, 1153};

// The vector gets exactly count bytes, with no spare room that would hide a read past the end. The
// generator is passed by reference, so successive calls continue one sequence, and the fixed seeds
// in the tests make a failure repeatable.
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::mt19937& random) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    return bytes;
}

TEST(RowKernels, TurnBgrAroundAndStopAtTheRowsEnd) {
    std::mt19937 random(7);
    for (int pixels : Lengths) {
        const std::vector<std::uint8_t> bgr = RandomBytes(std::size_t(3 * pixels), random);
        // The 32 spare bytes are the width of one AVX2 register, so a full vector store that
        // starts at the row's end still lands in the guard.
        std::vector<std::uint8_t> rgb(std::size_t(3 * pixels) + 32, Guard);
        BgrToRgb(bgr.data(), rgb.data(), pixels);
        for (int x = 0; x < pixels; ++x) {
            ASSERT_EQ(rgb[3 * x], bgr[3 * x + 2]) << pixels << " pixels, pixel " << x;
            ASSERT_EQ(rgb[3 * x + 1], bgr[3 * x + 1]) << pixels << " pixels, pixel " << x;
            ASSERT_EQ(rgb[3 * x + 2], bgr[3 * x]) << pixels << " pixels, pixel " << x;
        }
        for (std::size_t i = std::size_t(3 * pixels); i < rgb.size(); ++i)
            ASSERT_EQ(rgb[i], Guard) << pixels << " pixels: byte " << i << " written";
    }
}

TEST(RowKernels, PackColoursAndStopAtTheRowsEnd) {
    std::mt19937 random(8);
    const ColorValue guard = 0xDEADBEEF;
    for (int pixels : Lengths) {
        const std::vector<std::uint8_t> rgb = RandomBytes(std::size_t(3 * pixels), random);
        std::vector<ColorValue> colors(std::size_t(pixels) + 8, guard);
        PackRgb(rgb.data(), colors.data(), pixels);
        // The expected value goes through MakeColor, so the test follows whatever bit layout that
        // function defines.
        for (int x = 0; x < pixels; ++x)
            ASSERT_EQ(colors[x], MakeColor(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]))
                << pixels << " pixels, pixel " << x;
        for (std::size_t i = std::size_t(pixels); i < colors.size(); ++i)
            ASSERT_EQ(colors[i], guard) << pixels << " pixels: colour " << i << " written";
    }
}

TEST(RowKernels, WeightRowsIntoSums) {
    std::mt19937 random(9);
    const std::uint32_t guard = 0xFEEDFACE;
    for (int count : Lengths) {
        const std::vector<std::uint8_t> first = RandomBytes(std::size_t(count), random);
        const std::vector<std::uint8_t> second = RandomBytes(std::size_t(count), random);
        // The sums start as guard values, so SetWeightedRow has to overwrite them; had it added to
        // them, every sum would be off.
        std::vector<std::uint32_t> sums(std::size_t(count) + 8, guard);
        // The largest weights the scaler gives, so that a lost high bit shows.
        SetWeightedRow(first.data(), 65535, sums.data(), count);
        // Adding must follow setting, since it builds on the sums already there. Both weights
        // exceed 32767, so a kernel that multiplied them as signed 16-bit numbers would fail. The
        // largest sum, (65535 + 40000) * 255 = 26911425, fits 32 bits.
        AddWeightedRow(second.data(), 40000, sums.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(sums[i], 65535u * first[i] + 40000u * second[i]) << count << ", " << i;
        for (std::size_t i = std::size_t(count); i < sums.size(); ++i)
            ASSERT_EQ(sums[i], guard) << count << " samples: sum " << i << " written";
    }
}

TEST(RowKernels, ScaleAcrossRoundsEveryPixelAsTheIntegerSumsDo) {
    std::mt19937 random(10);
    // Shrinking by little and by much, enlarging, exactly the frame; a reduced decoding.
    const struct {
        int fileWidth, reduction, rowWeight;
    } cases[] = {{384, 1, 1},  {461, 1, 346},   {1001, 1, 701},
                 {97, 1, 576}, {3203, 4, 2409}, {65535, 1, 65535}};
    for (const auto& c : cases) {
        const FlatPlan columns = Flatten(PlanAxis(c.fileWidth, FrameWidth, c.reduction));
        // A reduced decoding rounds its width up: 3203 columns at reduction 4 give (3203 + 3) / 4
        // = 801.
        const int width = (c.fileWidth + c.reduction - 1) / c.reduction;
        // The divisor joins both directions, so each channel is rounded once, at the very end, and
        // not between rows and columns.
        const FrameRounding round(columns.denominator * std::uint64_t(c.rowWeight));
        // Column sums as a frame row's decoded rows give them: up to the row weight times 255,
        // many at the extremes, where a rounding slip shows.
        std::vector<std::uint32_t> sums(std::size_t(3 * width) + 1);
        const std::uint32_t top = std::uint32_t(c.rowWeight) * 255;
        for (std::uint32_t& s : sums) {
            // About a quarter of the sums are 0, a quarter are the maximum, and the rest lie
            // anywhere from 0 to the maximum.
            const int pick = int(random() % 4);
            s = pick == 0 ? 0 : pick == 1 ? top : std::uint32_t(random() % (top + 1));
        }
        std::vector<ColorValue> expected(FrameWidth);
        // The reference walks the flat plan directly: the taps of frame column x run from first[x]
        // up to, but not including, first[x + 1].
        for (int x = 0; x < FrameWidth; ++x) {
            // 64 bits are needed: a sum can reach 65535 * 255 = 16711425, and a weight of 258
            // already takes that past 32 bits.
            std::uint64_t channel[3] = {0, 0, 0};
            for (std::uint32_t t = columns.first[std::size_t(x)];
                 t < columns.first[std::size_t(x) + 1]; ++t)
                for (int ch = 0; ch < 3; ++ch)
                    channel[ch] += std::uint64_t(columns.taps[t].weight) *
                                   sums[std::size_t(columns.taps[t].source) * 3 + std::size_t(ch)];
            expected[std::size_t(x)] =
                MakeColor(round(channel[0]), round(channel[1]), round(channel[2]));
        }
        std::vector<ColorValue> row(FrameWidth);
        // The kernels get the rearranged taps while the reference used the plan itself, so a
        // mistake in the rearrangement shows up as well.
        const EvenTaps even = MakeEvenTaps(columns);
        scalar::ScaleAcross(sums.data(), even, round, row.data());
        EXPECT_EQ(row, expected) << "plain loop, file width " << c.fileWidth;
        // Skips only the vector half; the plain loop is still checked for the remaining widths.
        if (!VectorRowKernels()) continue;
        std::vector<ColorValue> vectorRow(FrameWidth);
        avx2::ScaleAcross(sums.data(), even, round, vectorRow.data());
        EXPECT_EQ(vectorRow, expected) << "AVX2, file width " << c.fileWidth;
    }
}

TEST(RowKernels, VectorStepsEqualThePlainLoops) {
    if (!VectorRowKernels()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(11);
    for (int n : Lengths) {
        const std::vector<std::uint8_t> samples = RandomBytes(std::size_t(3 * n), random);
        std::vector<std::uint8_t> rgb(samples.size()), plainRgb(samples.size());
        // A vector kernel returns how many pixels it finished, which may be fewer than n; the
        // pixels after them are left to the plain loop.
        const int turned = avx2::BgrToRgb(samples.data(), rgb.data(), n);
        // Must hold before the plain loop runs, because that loop writes as many pixels as the
        // kernel claims into a buffer sized for n.
        ASSERT_LE(turned, n);
        scalar::BgrToRgb(samples.data(), plainRgb.data(), turned);
        EXPECT_TRUE(std::equal(rgb.begin(), rgb.begin() + 3 * turned, plainRgb.begin())) << n;

        const std::size_t pixels = std::size_t(n);
        std::vector<ColorValue> colors(pixels), plainColors(pixels);
        const int packed = avx2::PackRgb(samples.data(), colors.data(), n);
        ASSERT_LE(packed, n);
        scalar::PackRgb(samples.data(), plainColors.data(), packed);
        EXPECT_TRUE(std::equal(colors.begin(), colors.begin() + packed, plainColors.begin())) << n;

        std::vector<std::uint32_t> sums(samples.size()), plainSums(samples.size());
        // The weighting kernels count samples, not pixels, hence 3 * n.
        const int set = avx2::SetWeightedRow(samples.data(), 65535, sums.data(), 3 * n);
        ASSERT_LE(set, 3 * n);
        scalar::SetWeightedRow(samples.data(), 65535, plainSums.data(), set);
        // Adding gets the count that setting finished, not 3 * n, and must complete all of it.
        // This fails if the two kernels stop at different multiples, which would leave some
        // samples set but not added to.
        const int added = avx2::AddWeightedRow(samples.data(), 977, sums.data(), set);
        ASSERT_EQ(added, set);
        scalar::AddWeightedRow(samples.data(), 977, plainSums.data(), added);
        EXPECT_TRUE(std::equal(sums.begin(), sums.begin() + set, plainSums.begin())) << n;
    }
}

}  // namespace
}  // namespace plate::picture
