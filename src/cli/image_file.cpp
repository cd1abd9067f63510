/*
 * Moves whole files between disk and memory and decodes pictures by their content, not by their
 * name. ReadImageFile chains the two steps, reading and decoding; failures found here are thrown
 * as ImageError with a text meant for the user.
 */
#include "cli/image_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "cli/bmp_reader.h"
#include "cli/image_error.h"
#include "cli/jpeg_reader.h"
#include "cli/png_codec.h"
#include "plate/frame.h"

namespace plate::cli {

namespace {

// A reduced decoding keeps at least this many pixels per frame pixel in each direction, so that
// the area average that follows still spans several decoded pixels; see docs/CLI.md for what
// this promises about the frame.
constexpr int ReducedScaleMargin = 2;

// Reads errno, so call it before anything else can change it; callers clear errno before opening,
// to keep an older failure out of the message.
std::string SystemReason() { return std::strerror(errno); }

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::error_code error;
    // With the error_code overload a path that cannot be examined does not throw here; the open
    // below then reports the reason.
    if (std::filesystem::is_directory(path, error)) throw ImageError("is a directory");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError("cannot open: " + SystemReason());
    std::vector<std::uint8_t> bytes;
    char buffer[1 << 16];
    // The last read usually falls short and fails, yet its bytes count: a file of 70000 bytes
    // arrives as 65536 and then 4464, which gcount() reveals.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (in.bad()) throw ImageError("cannot read: " + SystemReason());
    return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ImageError("cannot create file " + path.string() + ": " + SystemReason());
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Buffered bytes may reach the disk only now, so the check for a failed write has to follow
    // the close. The old content is already gone by then.
    out.close();
    if (!out) throw ImageError("cannot write file " + path.string() + ": " + SystemReason());
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs) {
    // A JPEG may be decoded smaller than its file, so this branch returns the decoder's own result
    // instead of taking the file size from the pixels as below.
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
    else if (bytes.empty())
        throw ImageError("empty file, not an image");
    else
        throw ImageError("not a PNG, JPEG or BMP image");
    decoded.fileWidth = decoded.pixels.width;
    decoded.fileHeight = decoded.pixels.height;
    return decoded;
}

DecodedImage ReadImageFile(const std::filesystem::path& path, bool reduceLargeJpegs) {
    return DecodeImage(ReadFileBytes(path), reduceLargeJpegs);
}

}  // namespace plate::cli
