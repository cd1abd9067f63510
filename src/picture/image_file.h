// Reading picture files of any supported format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "picture/rgb_image.h"
#include "picture/row_sink.h"

namespace plate::picture {

// No picture within the size limit needs a larger file: 2^27 pixels of 16-bit RGBA, stored
// without compression, take 1 GiB.
inline constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t{1} << 30;

// The whole file, at most `limit` bytes of it. Throws ImageError ("cannot open: ...", "is a
// directory", "file too large ...").
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path,
                                        std::uint64_t limit = MaxPictureFileBytes);

// PNG, JPEG or BMP, told apart by their first bytes, not by the file name. With
// `reduceLargeJpegs`, a JPEG is decoded at the strongest of the decoder's reductions 1/2, 1/4
// and 1/8 that still leaves at least twice the frame size in both directions, if any; the
// result's `reduction` says which. Throws ImageError.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs);
// The same, the rows going to `sink` as they are decoded.
void DecodeImageRows(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs, RowSink& sink);

// A picture file's bytes, read into `buffer`: the returned span, at its start. The buffer only
// grows, so that picture after picture read into it is neither allocated nor cleared again.
// Only a regular file is read: a FIFO, a device or a directory is refused without waiting on it.
// Its first bytes are checked before the rest is read, so that a video or an archive given by
// mistake is refused at once. Throws ImageError.
std::span<const std::uint8_t> ReadPictureBytes(const std::filesystem::path& path,
                                               std::vector<std::uint8_t>& buffer);
// A picture file decoded whole (see DecodeImage).
DecodedImage ReadImageFile(const std::filesystem::path& path, bool reduceLargeJpegs);

}  // namespace plate::picture
