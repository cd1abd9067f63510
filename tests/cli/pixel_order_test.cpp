// Reordering colour samples: every length (the vector steps and the pixels after them), nothing
// written past the row. The samples read end where their allocation ends, so that the sanitizer
// build sees any read past them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "picture/pixel_order.h"

namespace plate::picture {
namespace {

// Checks two row conversions, BGR to RGB and RGB samples to packed colours, against a plain
// per-pixel formula. Random rows of many lengths are converted into buffers that are longer than
// the row and filled beforehand with a guard value, and the elements past the row must still hold
// it afterwards. Fixed seeds make a failing length repeatable.
constexpr std::uint8_t Guard = 0xA5;

std::vector<std::uint8_t> RandomSamples(int pixels, std::mt19937& random) {
    std::vector<std::uint8_t> samples(std::size_t(3 * pixels));
    for (std::uint8_t& s : samples) s = std::uint8_t(random());
    return samples;
}

TEST(PixelOrder, EveryLengthTurnsBgrAroundAndStopsAtTheRowsEnd) {
    std::mt19937 random(7);
    // Five pixels are 15 bytes and six are 18, ten are 30 and eleven are 33, so the lengths fall
    // on both sides of 16 and 32 bytes. With 0 pixels the whole buffer must stay guard.
    for (int pixels : {0, 1, 4, 5, 6, 7, 10, 11, 16, 17, 33, 383, 384, 385}) {
        const std::vector<std::uint8_t> bgr = RandomSamples(pixels, random);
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

TEST(PixelOrder, EveryLengthPacksColoursAndStopsAtTheRowsEnd) {
    std::mt19937 random(8);
    const ColorValue guard = 0xDEADBEEF;
    for (int pixels : {0, 1, 4, 5, 6, 7, 10, 11, 16, 17, 33, 383, 384, 385}) {
        const std::vector<std::uint8_t> rgb = RandomSamples(pixels, random);
        // Eight spare colours follow the row, so a step that stores past the last pixel changes
        // one of them.
        std::vector<ColorValue> colors(std::size_t(pixels) + 8, guard);
        PackRgb(rgb.data(), colors.data(), pixels);
        for (int x = 0; x < pixels; ++x)
            ASSERT_EQ(colors[x], MakeColor(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]))
                << pixels << " pixels, pixel " << x;
        for (std::size_t i = std::size_t(pixels); i < colors.size(); ++i)
            ASSERT_EQ(colors[i], guard) << pixels << " pixels: colour " << i << " written";
    }
}

}  // namespace
}  // namespace plate::picture
