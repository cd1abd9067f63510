// Frame geometry, pixel colour values and the plane types that every stage works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plate {

inline constexpr int FrameWidth = 384;
inline constexpr int FrameHeight = 288;
inline constexpr std::size_t PlaneSize = std::size_t{FrameWidth} * FrameHeight;  // 110,592

// Blocks of 8 x 8 pixels tile the frame exactly: 48 columns by 36 rows.
inline constexpr int BlockSize = 8;
inline constexpr int BlockColumns = FrameWidth / BlockSize;
inline constexpr int BlockRows = FrameHeight / BlockSize;
inline constexpr std::size_t GridSize = std::size_t{BlockColumns} * BlockRows;  // 1,728

// A pixel colour as the host's canvases read and write it: red in bits 0-7, green in bits 8-15,
// blue in bits 16-23, bits 24-31 zero.
using ColorValue = std::uint32_t;

constexpr ColorValue MakeColor(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned RedOf(ColorValue c) { return c & 0xFFu; }
constexpr unsigned GreenOf(ColorValue c) { return (c >> 8) & 0xFFu; }
constexpr unsigned BlueOf(ColorValue c) { return (c >> 16) & 0xFFu; }

// Row-major index of pixel (x, y).
constexpr std::size_t PixelIndex(int x, int y) {
    return static_cast<std::size_t>(y) * FrameWidth + static_cast<std::size_t>(x);
}
constexpr std::size_t BlockIndex(int column, int row) {
    return static_cast<std::size_t>(row) * BlockColumns + static_cast<std::size_t>(column);
}

using DoublePlane = std::vector<double>;        // PlaneSize doubles
using IntPlane = std::vector<std::int32_t>;     // PlaneSize signed 32-bit integers
using BlockGrid = std::vector<std::int32_t>;    // GridSize signed 32-bit integers
using ColorFrame = std::vector<ColorValue>;     // PlaneSize colour values

// Edge map values: only exactly 0.0 counts as an edge.
inline constexpr double EdgeValue = 0.0;
inline constexpr double NoEdgeValue = 255.0;

// score, block column, block row.
struct PlateCandidate {
    std::int32_t score = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const PlateCandidate&, const PlateCandidate&) = default;
};

}  // namespace plate
