// Fuzz target: the BMP reader.
#include "picture/bmp_reader.h"
#include "picture_fuzz_target.h"

// The lambda takes the abstract RowSink, so one body serves both of DecodeBothWays' passes, scaler
// and whole picture.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plate::fuzz::DecodeBothWays(data, size, [](auto bytes, plate::picture::RowSink& sink) {
        plate::picture::DecodeBmpRows(bytes, sink);
    });
    return 0;
}
