#include "picture/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void DecodeImageRows(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs, RowSink& sink) {
    if (LooksLikeJpeg(bytes)) {
        std::optional<ScaleFloor> floor;
        if (reduceLargeJpegs)
            floor = ScaleFloor{ReducedScaleMargin * FrameWidth, ReducedScaleMargin * FrameHeight};
        DecodeJpegRows(bytes, floor, sink);
    } else if (LooksLikePng(bytes)) {
        DecodePngRows(bytes, sink);
    } else if (LooksLikeBmp(bytes)) {
        DecodeBmpRows(bytes, sink);
    } else {
        RefuseUnknownFormat(bytes.first(std::min<std::size_t>(bytes.size(), 8)));
    }
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, bool reduceLargeJpegs) {
    ImageSink sink;
    DecodeImageRows(bytes, reduceLargeJpegs, sink);
    return sink.takeDecoded();
}

std::span<const std::uint8_t> ReadPictureBytes(const std::filesystem::path& path,
                                               std::vector<std::uint8_t>& buffer) {
    // Not blocking, so that opening a FIFO cannot wait for a writer; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ImageError("cannot open: " + SystemReason());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw ImageError("cannot read: " + SystemReason());
    if (S_ISDIR(status.st_mode)) throw ImageError("is a directory");
    // A FIFO would keep the whole batch waiting for a writer, a device give endless bytes.
    if (!S_ISREG(status.st_mode)) throw ImageError("not a regular file");
    const auto size = std::uint64_t(status.st_size);
    if (size > MaxPictureFileBytes)
        throw ImageError("file too large (" + std::to_string(size) + " bytes)");
    // Grown (and cleared) only for a file larger than any before it.
    if (buffer.size() < size) {
        buffer.clear();
        buffer.resize(std::size_t(size));
    }
    const std::span<std::uint8_t> bytes(buffer.data(), std::size_t(size));
    std::size_t got = 0;
    const auto readUpTo = [&](std::size_t end) {
        while (got < end) {
            const ssize_t n = ::read(fd, bytes.data() + got, end - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ImageError("cannot read: " + SystemReason());
            if (n == 0) break;  // the file became shorter meanwhile
            got += std::size_t(n);
        }
    };
    // The first bytes tell the formats apart (PNG's signature, eight bytes, is the longest).
    readUpTo(std::min<std::size_t>(8, bytes.size()));
    RefuseUnknownFormat(std::span(bytes).first(got));
    readUpTo(bytes.size());
    return bytes.first(got);
}

DecodedImage ReadImageFile(const std::filesystem::path& path, bool reduceLargeJpegs) {
    std::vector<std::uint8_t> buffer;
    return DecodeImage(ReadPictureBytes(path, buffer), reduceLargeJpegs);
}

}  // namespace plate::picture
