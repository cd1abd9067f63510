// Fuzz target: the JPEG reader, at full size and with the decoder's reduction allowed as the
// command line allows it by default (to twice the frame's size; only inputs that claim a large
// picture are reduced).
#include "picture/jpeg_reader.h"
#include "picture_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plate::fuzz::DecodeBothWays(data, size, [](auto bytes, plate::picture::RowSink& sink) {
        plate::picture::DecodeJpegRows(bytes, std::nullopt, sink);
    });
    plate::fuzz::DecodeBothWays(data, size, [](auto bytes, plate::picture::RowSink& sink) {
        plate::picture::DecodeJpegRows(
            bytes, plate::picture::ScaleFloor{2 * plate::FrameWidth, 2 * plate::FrameHeight}, sink);
    });
    return 0;
}
