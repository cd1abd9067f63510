// A gray picture as the finder reads it: 8-bit samples, row-major, top row first. Not owned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plate::finder {

struct GrayView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes from one row to the next, at least width
};

}  // namespace plate::finder
