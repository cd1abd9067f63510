#include "sample/sample_scene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace plate {

namespace {

struct Color {
    int r, g, b;
};

class Canvas {
  public:
    explicit Canvas(picture::RgbImage& image) : image_(image) {}

    void fill(int x0, int y0, int x1, int y1, Color c) {
        for (int y = std::max(y0, 0); y <= std::min(y1, image_.height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, image_.width - 1); ++x) put(x, y, c);
    }
    void put(int x, int y, Color c) {
        std::uint8_t* p = image_.at(x, y);
        p[0] = Clamp(c.r);
        p[1] = Clamp(c.g);
        p[2] = Clamp(c.b);
    }

  private:
    static std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
    picture::RgbImage& image_;
};

// 5 x 7 glyphs of the plate's characters, one row per entry, the leftmost pixel in bit 4.
struct Glyph {
    char symbol;
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph Glyphs[] = {
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
};
constexpr std::string_view PlateText = "ZE7421";

const Glyph* GlyphFor(char symbol) {
    for (const Glyph& glyph : Glyphs)
        if (glyph.symbol == symbol) return &glyph;
    return nullptr;
}

// Each glyph pixel becomes a CellWidth x CellHeight cell, so strokes are two pixels thick. An
// edge reaches one pixel beyond a stroke and a chain may jump a one-pixel gap, so characters
// (and the plate's own border) stay four pixels apart: their edges then form separate chains,
// short enough for the chain filter to keep, instead of one long line that it removes.
constexpr int CellWidth = 2, CellHeight = 2;
constexpr int Spacing = 4;
constexpr int CharacterAdvance = 5 * CellWidth + Spacing;

void DrawPlate(Canvas& canvas) {
    const PixelWindow& p = SamplePlate;
    const int x0 = int(p.x0), y0 = int(p.y0), x1 = int(p.x1), y1 = int(p.y1);
    canvas.fill(x0 - 1, y0 - 1, x1 + 1, y1 + 1, {25, 25, 30});  // frame of the plate holder
    canvas.fill(x0, y0, x1, y1, {232, 232, 226});
    const int textWidth = int(PlateText.size()) * CharacterAdvance - Spacing;
    int x = x0 + (x1 - x0 + 1 - textWidth) / 2;
    const int top = y0 + (y1 - y0 + 1 - 7 * CellHeight) / 2;
    for (char symbol : PlateText) {
        if (const Glyph* glyph = GlyphFor(symbol))
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph->rows[std::size_t(row)] & (0x10 >> column))
                        canvas.fill(x + column * CellWidth, top + row * CellHeight,
                                    x + column * CellWidth + CellWidth - 1,
                                    top + row * CellHeight + CellHeight - 1, {20, 20, 24});
        x += CharacterAdvance;
    }
}

}  // namespace

picture::RgbImage MakeSampleScene() {
    picture::RgbImage image(FrameWidth, FrameHeight);
    Canvas canvas(image);

    // Sky, lighter towards the horizon.
    for (int y = 0; y < 110; ++y) canvas.fill(0, y, 383, y, {120 + y / 2, 165 + y / 3, 225});
    // Houses with rows of windows.
    constexpr struct {
        int x0, y0, x1;
        Color wall;
    } Houses[] = {{0, 30, 95, {186, 160, 130}},
                  {96, 55, 210, {200, 195, 180}},
                  {211, 20, 300, {160, 120, 100}},
                  {301, 45, 383, {190, 180, 150}}};
    for (const auto& house : Houses) {
        canvas.fill(house.x0, house.y0, house.x1, 125, house.wall);
        // Narrow windows: their edges are shorter than the chains that the filter keeps.
        for (int wy = house.y0 + 10; wy + 14 < 120; wy += 24)
            for (int wx = house.x0 + 8; wx + 4 < house.x1; wx += 14)
                canvas.fill(wx, wy, wx + 3, wy + 13, {70, 85, 100});
    }
    // Pavement and road, darker towards the viewer, with a lane marking.
    canvas.fill(0, 126, 383, 135, {150, 148, 140});
    for (int y = 136; y < FrameHeight; ++y)
        canvas.fill(0, y, 383, y, {110 - (y - 136) / 6, 110 - (y - 136) / 6, 112 - (y - 136) / 6});
    canvas.fill(330, 262, 383, 268, {225, 225, 215});

    // The car, seen from behind: body, rear window, lights, bumper, wheels.
    canvas.fill(104, 228, 134, 252, {22, 22, 22});
    canvas.fill(250, 228, 280, 252, {22, 22, 22});
    canvas.fill(100, 140, 284, 232, {165, 32, 38});
    canvas.fill(122, 146, 262, 172, {45, 55, 68});
    canvas.fill(104, 180, 128, 194, {235, 120, 40});
    canvas.fill(256, 180, 280, 194, {235, 120, 40});
    canvas.fill(100, 214, 284, 226, {60, 60, 64});
    DrawPlate(canvas);

    // A little sensor noise, the same every time (a 32-bit linear congruential generator).
    std::uint32_t state = 12345;
    for (std::uint8_t& sample : image.samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::uint8_t>(std::clamp(int(sample) + int(state >> 30) - 1, 0, 255));
    }
    return image;
}

}  // namespace plate
