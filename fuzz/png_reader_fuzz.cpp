// Fuzz target: the PNG reader.
#include "picture/png_codec.h"
#include "picture_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both passes share this body, because the frame scaler and the whole-picture sink are each
    // handed over as RowSink.
    plate::fuzz::DecodeBothWays(data, size, [](auto bytes, plate::picture::RowSink& sink) {
        plate::picture::DecodePngRows(bytes, sink);
    });
    return 0;
}
