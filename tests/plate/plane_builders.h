// Hand-built inputs for the stage tests of the chain filter, the candidate search and the result
// image: edge maps made of listed pixels, density grids made of listed cells, frames, and plate
// parameters whose conversions are recorded.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "plate/conversions.h"
#include "plate/frame.h"
#include "plate/parameters.h"

namespace plate::test_planes {

struct Pixel {
    int x = 0, y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Pixel& p) {
        return os << '(' << p.x << ", " << p.y << ')';
    }
};
using Pixels = std::vector<Pixel>;

// n pixels from start, each one step (dx, dy) after the one before.
inline Pixels Line(Pixel start, int dx, int dy, int n) {
    Pixels line;
    for (int i = 0; i < n; ++i) line.push_back({start.x + i * dx, start.y + i * dy});
    return line;
}

inline Pixels Join(std::initializer_list<Pixels> parts) {
    Pixels all;
    for (const Pixels& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An edge map (0.0 edge, 255.0 elsewhere) whose edge pixels are exactly the listed ones.
inline DoublePlane EdgeMap(const Pixels& edges) {
    DoublePlane map(PlaneSize, NoEdgeValue);
    for (const Pixel& p : edges) map[PixelIndex(p.x, p.y)] = EdgeValue;
    return map;
}

// All 64 pixels of block (c, r).
inline Pixels FullBlock(int c, int r) {
    Pixels block;
    for (int y = BlockSize * r; y < BlockSize * (r + 1); ++y)
        for (int x = BlockSize * c; x < BlockSize * (c + 1); ++x) block.push_back({x, y});
    return block;
}

// The edge pixels of a map in raster order.
inline Pixels EdgesOf(const DoublePlane& map) {
    Pixels edges;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            if (map[PixelIndex(x, y)] == EdgeValue) edges.push_back({x, y});
    return edges;
}

struct Cell {
    int c = 0, r = 0;
    std::int32_t value = 0;
};

// A block grid that is 0 except at the listed cells.
inline BlockGrid GridWith(const std::vector<Cell>& cells) {
    BlockGrid grid(GridSize, 0);
    for (const Cell& cell : cells) grid[BlockIndex(cell.c, cell.r)] = cell.value;
    return grid;
}

// Integer parameters converted from texts by the engine's rules, recording each conversion by
// field name ("Edit4"), so that a test can see which texts a stage asked for and in which order.
class ConversionLog {
  public:
    LazyInt parameter(ParameterField field, std::string text) {
        return LazyInt([this, field, text] {
            converted_.emplace_back(FieldName(field));
            return StrToInt(text);
        });
    }
    const std::vector<std::string>& converted() const { return converted_; }

  private:
    std::vector<std::string> converted_;
};

// A candidate as a tuple, which the test framework can print: (score, column, row).
inline std::tuple<std::int32_t, std::int32_t, std::int32_t> Fields(const PlateCandidate& c) {
    return {c.score, c.column, c.row};
}

inline constexpr ColorValue Black = MakeColor(0, 0, 0);
inline constexpr ColorValue White = MakeColor(255, 255, 255);

// The colour with red = green = blue = level.
constexpr ColorValue Gray(unsigned level) { return MakeColor(level, level, level); }

}  // namespace plate::test_planes
