#include "picture/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "picture/bmp_reader.h"
#include "picture/image_error.h"
#include "picture/jpeg_reader.h"
#include "picture/png_codec.h"
#include "plate/frame.h"

namespace plate::picture {

namespace {

// A reduced decoding keeps at least this many pixels per frame pixel in each direction, so that
// the area average that follows still spans several decoded pixels; see docs/CLI.md for what
// this promises about the frame.
constexpr int ReducedScaleMargin = 2;

std::string SystemReason() { return std::strerror(errno); }

// Reads the open stream to its end, refusing more than `limit` bytes in all.
void ReadRest(std::ifstream& in, std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (bytes.size() + std::uint64_t(in.gcount()) > limit)
            throw ImageError("file too large (more than " + std::to_string(limit) + " bytes)");
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    if (in.bad()) throw ImageError("cannot read: " + SystemReason());
}

// Opens a file for reading; `size` is its size when it is a regular file, otherwise 0.
std::ifstream OpenForReading(const std::filesystem::path& path, std::uint64_t limit,
                             std::uint64_t& size) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw ImageError("is a directory");
    // A regular file's size is known before reading it; devices and pipes are cut off by
    // ReadRest instead.
    size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    if (error) size = 0;
    if (size > limit) throw ImageError("file too large (" + std::to_string(size) + " bytes)");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError("cannot open: " + SystemReason());
    return in;
}

void RefuseUnknownFormat(std::span<const std::uint8_t> head) {
    if (LooksLikeJpeg(head) || LooksLikePng(head) || LooksLikeBmp(head)) return;
    throw ImageError(head.empty() ? "empty file, not an image" : "not a PNG, JPEG or BMP image");
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::uint64_t limit) {
    std::uint64_t size = 0;
    std::ifstream in = OpenForReading(path, limit, size);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(size));
    ReadRest(in, bytes, limit);
    return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ImageError("cannot create file " + path.string() + ": " + SystemReason());
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw ImageError("cannot write file " + path.string() + ": " + SystemReason());
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs) {
    if (LooksLikeJpeg(bytes)) {
        std::optional<ScaleFloor> floor;
        if (reduceLargeJpegs)
            floor = ScaleFloor{ReducedScaleMargin * FrameWidth, ReducedScaleMargin * FrameHeight};
        return DecodeJpeg(bytes, floor);
    }
    DecodedImage decoded;
    if (LooksLikePng(bytes))
        decoded.pixels = DecodePng(bytes);
    else if (LooksLikeBmp(bytes))
        decoded.pixels = DecodeBmp(bytes);
    else
        RefuseUnknownFormat(bytes.first(std::min<std::size_t>(bytes.size(), 8)));
    decoded.fileWidth = decoded.pixels.width;
    decoded.fileHeight = decoded.pixels.height;
    return decoded;
}

DecodedImage ReadImageFile(const std::filesystem::path& path, bool reduceLargeJpegs) {
    std::uint64_t size = 0;
    std::ifstream in = OpenForReading(path, MaxPictureFileBytes, size);
    // Eight bytes tell the formats apart (PNG's signature is the longest).
    std::vector<std::uint8_t> bytes(8);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (in.bad()) throw ImageError("cannot read: " + SystemReason());
    bytes.resize(std::size_t(in.gcount()));
    RefuseUnknownFormat(bytes);
    bytes.reserve(std::size_t(size));
    if (in) ReadRest(in, bytes, MaxPictureFileBytes);
    return DecodeImage(bytes, reduceLargeJpegs);
}

}  // namespace plate::picture
