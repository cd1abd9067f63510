// What every picture reader's fuzz target does with its input: decode it into the frame as the
// command line does, and decode it whole as the window does. A refusal (ImageError) is a correct
// outcome; a crash, a sanitizer report, a leak or a hang is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/image_error.h"
#include "picture/row_scaler.h"
#include "picture/row_sink.h"

namespace plate::fuzz {

// Decodes `bytes` with `decode(bytes, sink)` into the frame's scaler and into a whole picture.
template <typename Decode>
void DecodeBothWays(const std::uint8_t* data, std::size_t size, Decode decode) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        static picture::RowScaler scaler;  // reused, as a job reuses it
        static ColorFrame frame;
        scaler.target(frame);
        decode(bytes, scaler);
        scaler.finish();
    } catch (const picture::ImageError&) {
    }
    try {
        picture::ImageSink whole;
        decode(bytes, whole);
    } catch (const picture::ImageError&) {
    }
}

}  // namespace plate::fuzz
