// Frame geometry, pixel colour values and the plane types that every stage works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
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

// Planes start on a cache line. Rows are 384 elements, a whole number of lines at every element
// size, so the vector kernels' loads and stores of a row then each touch one line instead of two
// (the allocator's large blocks start 16 bytes into a page).
inline constexpr std::size_t PlaneAlignment = 64;

// Storage for `bytes` bytes on a cache line, and its release. Taken from the ordinary allocator
// with a line to spare, the block's own address kept just below the aligned one: the C library's
// aligned allocations do not return large blocks to the system as its ordinary ones do, which
// had a folder's run on two threads peak at 4 MB more.
inline void* AllocatePlaneBytes(std::size_t bytes) {
    void* const block = ::operator new(bytes + PlaneAlignment);
    const std::uintptr_t aligned =
        (reinterpret_cast<std::uintptr_t>(block) + PlaneAlignment) & ~(PlaneAlignment - 1);
    reinterpret_cast<void**>(aligned)[-1] = block;
    return reinterpret_cast<void*>(aligned);
}
inline void ReleasePlaneBytes(void* p) {
    if (p) ::operator delete(static_cast<void**>(p)[-1]);
}

template <typename T>
struct PlaneAllocator {
    using value_type = T;
    PlaneAllocator() = default;
    template <typename U>
    PlaneAllocator(const PlaneAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePlaneBytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) { ReleasePlaneBytes(p); }
    template <typename U>
    bool operator==(const PlaneAllocator<U>&) const {
        return true;
    }
};

// A plane's storage on a cache line, for planes kept outside a vector.
struct PlaneArrayDelete {
    template <typename T>
    void operator()(T* p) const {
        ReleasePlaneBytes(p);
    }
};
template <typename T>
using PlaneArray = std::unique_ptr<T[], PlaneArrayDelete>;
// Uninitialized storage for n elements of a trivial type.
template <typename T>
PlaneArray<T> NewPlaneArray(std::size_t n) {
    static_assert(std::is_trivially_default_constructible_v<T>);
    return PlaneArray<T>(static_cast<T*>(AllocatePlaneBytes(n * sizeof(T))));
}

using DoublePlane = std::vector<double, PlaneAllocator<double>>;           // PlaneSize doubles
using IntPlane = std::vector<std::int32_t, PlaneAllocator<std::int32_t>>;  // PlaneSize int32
using BlockGrid = std::vector<std::int32_t>;  // GridSize signed 32-bit integers
using ColorFrame = std::vector<ColorValue, PlaneAllocator<ColorValue>>;  // PlaneSize colours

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
