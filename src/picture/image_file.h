// Reading picture files of any supported format, and writing files whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::picture {

// No picture within the size limit needs a larger file: 2^27 pixels of 16-bit RGBA, stored
// without compression, take 1 GiB.
inline constexpr std::uint64_t MaxPictureFileBytes = std::uint64_t{1} << 30;

// The whole file, at most `limit` bytes of it. Throws ImageError ("cannot open: ...", "is a
// directory", "file too large ...").
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path,
                                        std::uint64_t limit = MaxPictureFileBytes);

// Creates or replaces the file with exactly these bytes. Throws ImageError
// ("cannot create file PATH: ...", "cannot write file PATH: ...").
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// PNG, JPEG or BMP, told apart by their first bytes, not by the file name. With
// `reduceLargeJpegs`, a JPEG is decoded at the strongest of the decoder's reductions 1/2, 1/4
// and 1/8 that still leaves at least twice the frame size in both directions, if any; the
// result's `reduction` says which. Throws ImageError.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs);
// The same for a file. Its first bytes are checked before the rest is read, so that a video,
// an archive or a device such as /dev/zero given by mistake is refused at once.
DecodedImage ReadImageFile(const std::filesystem::path& path, bool reduceLargeJpegs);

}  // namespace plate::picture
