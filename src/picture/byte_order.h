// Little-endian field access for the BMP headers and the raw stage dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plate::picture {

// Built from single bytes, so neither the host's byte order nor the pointer's alignment matters.
// The caller makes sure that two bytes are readable.
inline std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before shifting; as a plain int, a top byte of 128 or more would be shifted
// into the sign bit.
inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Lowest byte first: 54 is appended as 54, 0, 0, 0.
inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}
inline void AppendLe64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace plate::picture
