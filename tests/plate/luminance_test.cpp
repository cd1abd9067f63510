/*
 * Tests the gray value computed for one colour and its use on a whole captured frame. The first
 * two tests call Luminance directly, once against hand-worked values and once against an integer
 * model of the same sum. The last one fills a MemoryHost bitmap, runs ConvertLuminance and takes
 * Luminance as its reference, so it relies on the two before it.
 */
#include "plate/luminance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plate/memory_host.h"

namespace plate {
namespace {

TEST(Luminance, WorkedValues) {
    const struct {
        unsigned r, g, b;
        double expected, tolerance;
    } cases[] = {
        {0, 0, 0, 0.5, 0},
        {255, 255, 255, 255.5, 0},
        {128, 128, 128, 128.5, 0},
        {255, 0, 0, 76.745, 1e-12},
        {0, 255, 0, 150.185, 1e-12},
        {0, 0, 255, 29.57, 1e-12},
        {200, 100, 50, 124.7, 1e-12},
    };
    for (const auto& c : cases) {
        // A tolerance of 0 asks for exact equality. The other rows go through rounded
        // coefficients, as in 255 x 0.299 + 0.5 = 76.745.
        if (c.tolerance == 0)
            EXPECT_EQ(Luminance(c.r, c.g, c.b), c.expected) << c.r << ' ' << c.g << ' ' << c.b;
        else
            EXPECT_NEAR(Luminance(c.r, c.g, c.b), c.expected, c.tolerance);
    }
}

// Every extended-precision step of the luminance sum is exact (each term is a multiple of 2^-56
// below 2^8), so the stored value must be the exact sum rounded once to a double. Checked here
// with integer arithmetic, independently of the x87 evaluation.
TEST(Luminance, IsTheExactSumRoundedOnce) {
    // The last bit of 0.114 as a double is worth 2^-56, the finest of the four constants, so
    // scaling by 2^56 makes them whole numbers and the cast drops nothing.
    const auto units = [](double coefficient, int shift) {
        return static_cast<unsigned __int128>(std::ldexp(coefficient, shift));
    };
    const unsigned __int128 red = units(0.299, 56), green = units(0.587, 56),
                            blue = units(0.114, 56), half = units(0.5, 56);
    for (unsigned r = 0; r < 256; ++r)
        for (unsigned g = 0; g < 256; ++g)
            for (unsigned b : {0u, 1u, 37u, 128u, 254u, 255u}) {
                const unsigned __int128 exact = r * red + g * green + b * blue + half;
                // The cast to double is the one rounding; ldexp then changes just the exponent.
                const double expected = std::ldexp(static_cast<double>(exact), -56);
                ASSERT_EQ(Luminance(r, g, b), expected) << r << ' ' << g << ' ' << b;
            }
}

TEST(ConvertLuminance, ReadsRedFromTheLowByteAndFillsBothPlanes) {
    MemoryHost host;
    for (std::size_t i = 0; i < PlaneSize; ++i)
        host.captureBitmap[i] = MakeColor(i % 256, (i / 256) % 256, (i / 65536) % 256);
    host.captureBitmap[PixelIndex(0, 0)] = 0x0000FFu;    // only bits 0-7
    host.captureBitmap[PixelIndex(1, 0)] = 0xFF0000u;    // only bits 16-23
    host.captureBitmap[PixelIndex(2, 0)] = 0xAB000000u;  // bits 24-31 are not a colour
    std::vector<std::uint8_t> colorBuffer(ColorBufferBytes);
    // The fill values differ, so an element left unwritten in both planes also fails the byte
    // comparison at the end.
    DoublePlane work(PlaneSize, -1.0), gray(PlaneSize, -2.0);
    ConvertLuminance(host, colorBuffer.data(), work.data(), gray.data());

    EXPECT_NEAR(work[PixelIndex(0, 0)], 76.745, 1e-12);
    EXPECT_NEAR(work[PixelIndex(1, 0)], 29.57, 1e-12);
    EXPECT_EQ(work[PixelIndex(2, 0)], 0.5);
    for (std::size_t i = 3; i < PlaneSize; ++i) {
        const ColorValue c = host.captureBitmap[i];
        ASSERT_EQ(work[i], Luminance(RedOf(c), GreenOf(c), BlueOf(c))) << i;
    }
    EXPECT_EQ(std::memcmp(work.data(), gray.data(), PlaneSize * sizeof(double)), 0);
}

}  // namespace
}  // namespace plate
