#include "picture/frame_loader.h"

#include "picture/image_file.h"

namespace plate::picture {

namespace {

// The file's bytes are kept for the next picture up to this size; a rare larger file's memory
// goes back at once instead of staying with the job.
constexpr std::size_t KeptFileBytes = std::size_t{32} << 20;

}  // namespace

PictureSize FrameLoader::load(const std::filesystem::path& path, bool reduceLargeJpegs,
                              ColorFrame& frame) {
    struct Release {
        std::vector<std::uint8_t>& bytes;
        ~Release() {
            if (bytes.capacity() > KeptFileBytes) std::vector<std::uint8_t>().swap(bytes);
        }
    } release{bytes_};
    const std::span<const std::uint8_t> bytes = ReadPictureBytes(path, bytes_);
    scaler_.target(frame);
    DecodeImageRows(bytes, reduceLargeJpegs, scaler_);
    scaler_.finish();
    return {scaler_.geometry().fileWidth, scaler_.geometry().fileHeight};
}

}  // namespace plate::picture
