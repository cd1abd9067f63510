#include "picture/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "picture/image_error.h"

namespace plate::picture {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Everything libpng's callbacks and the setjmp-guarded code touch lives here, outside the frame
// that calls setjmp, so that a longjmp out of libpng leaves no C++ object half-updated.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    std::string message;
    bool refused = false;  // readable, but not a picture the command line takes
    // reading
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    png_uint_32 width = 0, height = 0;
    RowSink* sink = nullptr;  // receives the rows as libpng delivers them
    // One row as libpng delivers it, with an alpha channel, before it is composited.
    std::vector<std::uint8_t> alphaRow;
    // An interlaced picture whole, since each pass adds pixels to every row: RGB, or RGBA
    // composited in place into RGB once every pass is in.
    RgbImage whole;
    // writing
    std::vector<std::uint8_t> output;
    std::vector<png_bytep> rows;

    ~PngSession() {
        if (sink) sink->decoderMemory.give(whole.samples.capacity() + alphaRow.capacity());
        if (!png) return;
        if (writing)
            png_destroy_write_struct(&png, &info);
        else
            png_destroy_read_struct(&png, &info, nullptr);
    }
};

void OnError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    session->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // damaged ancillary chunks do not matter here

void OnRead(png_structp png, png_bytep out, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (session->input.size() - session->position < length) png_error(png, "file is truncated");
    std::memcpy(out, session->input.data() + session->position, length);
    session->position += length;
}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    session->output.insert(session->output.end(), data, data + length);
}

void OnFlush(png_structp) {}

// libpng's allocations, counted in the sink's gauge: each block carries its size in front.
constexpr std::size_t BlockHeader = 16;  // keeps the block as aligned as malloc's

png_voidp OnAllocate(png_structp png, png_alloc_size_t size) {
    auto* gauge = static_cast<MemoryGauge*>(png_get_mem_ptr(png));
    if (size > SIZE_MAX - BlockHeader) return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::malloc(size + BlockHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    gauge->take(size);
    return block + BlockHeader;
}

void OnFree(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    auto* block = static_cast<std::uint8_t*>(pointer) - BlockHeader;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<MemoryGauge*>(png_get_mem_ptr(png))->give(size);
    std::free(block);
}

std::uint32_t ReadBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The most that deflate can expand its data: 258 bytes from one code of two bits, 1032 to 1.
constexpr std::uint64_t MaxDeflateRatio = 1032;

// Walks the chunks before libpng sees any of them. Refuses a chunk whose length claims more
// bytes than the file has left (libpng allocates what a text or palette-list chunk claims, up to
// 2 GiB, before it notices that the bytes are missing), and image data too short to hold the
// pixels the header claims even at deflate's highest ratio, so that no memory is taken for
// them. The pixels are counted as decoded, three bytes each (four for an interlaced picture with
// transparency, which is held whole before it is composited), not as packed in the file: a
// 1-bit picture of 134 megapixels packs into 16 MB, which 16 KB of deflate could claim, and
// decodes into 400 MB. Returns the reason, or an empty text.
std::string CheckChunks(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof Signature) return {};  // libpng's to refuse
    std::size_t at = sizeof Signature;
    std::uint64_t imageData = 0;
    std::uint32_t width = 0, height = 0;
    bool interlaced = false, alpha = false;
    while (bytes.size() - at >= 8) {
        const std::uint64_t length = ReadBe32(bytes.data() + at);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::uint64_t left = bytes.size() - at - 8;
        if (length + 4 > left) {
            const bool named = std::all_of(type.begin(), type.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            });
            return "file is truncated (" + (named ? "chunk " + type : std::string("a chunk")) +
                   " claims " + std::to_string(length) + " bytes, " + std::to_string(left) +
                   " are left)";
        }
        const std::uint8_t* data = bytes.data() + at + 8;
        if (type == "IHDR" && length >= 13) {
            width = ReadBe32(data);
            height = ReadBe32(data + 4);
            alpha = data[9] == 4 || data[9] == 6;
            interlaced = data[12] != 0;
        } else if (type == "tRNS") {
            alpha = true;
        } else if (type == "IDAT") {
            imageData += length;
        }
        at += 8 + std::size_t(length) + 4;
        if (type == "IEND") break;
    }
    // A size beyond the limits is left to CheckImageSize, for its own message.
    const bool withinLimits = width <= MaxImageSide && height <= MaxImageSide &&
                              std::uint64_t{width} * height <= std::uint64_t(MaxImagePixels);
    const std::uint64_t decodedBytes =
        std::uint64_t{width} * height * (interlaced && alpha ? 4 : 3);
    if (withinLimits && imageData * MaxDeflateRatio < decodedBytes)
        return "too short for " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels";
    return {};
}

// Over white: c * a + 255 * (255 - a), divided by 255 and rounded.
void CompositeOverWhite(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
        const unsigned alpha = src[3];
        for (int c = 0; c < 3; ++c)
            dst[c] =
                static_cast<std::uint8_t>((src[c] * alpha + 255u * (255u - alpha) + 127u) / 255u);
    }
}

// Returns false when libpng reported an error (its message is in the session).
bool ReadImage(PngSession* session) {
    if (setjmp(png_jmpbuf(session->png))) return false;
    png_set_read_fn(session->png, session, OnRead);
    // Only the pixels count: every ancillary chunk but the transparency (texts, profiles, ...)
    // is skipped unread, so none of them can claim memory, compressed or not.
    png_set_keep_unknown_chunks(session->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(session->png, session->info);
    session->width = png_get_image_width(session->png, session->info);
    session->height = png_get_image_height(session->png, session->info);
    try {
        CheckImageSize(session->width, session->height);
    } catch (const ImageError& error) {
        session->message = error.what();
        session->refused = true;
        return false;
    }
    png_set_expand(session->png);  // palette to RGB, low-depth gray to 8 bits, tRNS to alpha
    png_set_scale_16(session->png);
    png_set_gray_to_rgb(session->png);
    const int passes = png_set_interlace_handling(session->png);
    png_read_update_info(session->png, session->info);
    const bool alpha = png_get_channels(session->png, session->info) == 4;
    const std::size_t width = session->width, height = session->height;
    const int w = int(width), h = int(height);
    session->sink->start({w, h, w, h, 1});
    if (passes > 1) {
        // RGBA takes 4 bytes a pixel while the passes come in, then the same memory holds RGB.
        const std::size_t rowBytes = width * (alpha ? 4 : 3);
        session->whole = RgbImage::Reserved(w, h);
        session->whole.samples.reserve(rowBytes * height);
        session->whole.samples.resize(rowBytes * height);
        session->sink->decoderMemory.take(session->whole.samples.capacity());
        std::uint8_t* pixels = session->whole.samples.data();
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t y = 0; y < height; ++y)
                png_read_row(session->png, pixels + y * rowBytes, nullptr);
        if (alpha) {
            // Each pixel's RGB lands at or before its RGBA, which is read first.
            for (std::size_t y = 0; y < height; ++y)
                CompositeOverWhite(pixels + y * rowBytes, pixels + y * width * 3, width);
            session->whole.samples.resize(width * height * 3);
        }
    } else {
        if (alpha) session->alphaRow.resize(width * 4);
        session->sink->decoderMemory.take(session->alphaRow.capacity());
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* row = session->sink->rowBuffer();
            std::uint8_t* delivered = alpha ? session->alphaRow.data() : row;
            png_read_row(session->png, delivered, nullptr);
            if (alpha) CompositeOverWhite(delivered, row, width);
            session->sink->rowDone();
        }
    }
    png_read_end(session->png, nullptr);
    return true;
}

bool WriteImage(PngSession* session, int width, int height, int colorType, png_bytepp rows) {
    if (setjmp(png_jmpbuf(session->png))) return false;
    png_set_write_fn(session->png, session, OnWrite, OnFlush);
    png_set_IHDR(session->png, session->info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(session->png, session->info);
    png_write_image(session->png, rows);
    png_write_end(session->png, session->info);
    return true;
}

std::vector<std::uint8_t> Encode(int width, int height, int colorType, int channels,
                                 const std::uint8_t* samples) {
    PngSession session;
    session.writing = true;
    session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
    if (!session.png) throw ImageError("out of memory for PNG writing");
    session.info = png_create_info_struct(session.png);
    if (!session.info) throw ImageError("out of memory for PNG writing");
    session.rows.resize(std::size_t(height));
    for (int y = 0; y < height; ++y)
        session.rows[std::size_t(y)] =
            const_cast<png_bytep>(samples + std::size_t(y) * std::size_t(width) * channels);
    if (!WriteImage(&session, width, height, colorType, session.rows.data()))
        throw ImageError("PNG encoding failed: " + session.message);
    return std::move(session.output);
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof Signature &&
           std::equal(std::begin(Signature), std::end(Signature), bytes.begin());
}

void DecodePngRows(std::span<const std::uint8_t> bytes, RowSink& sink) {
    if (const std::string reason = CheckChunks(bytes); !reason.empty())
        throw ImageError("damaged PNG file: " + reason);
    PngSession session;
    session.input = bytes;
    session.sink = &sink;
    session.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning,
                                           &sink.decoderMemory, OnAllocate, OnFree);
    if (!session.png) throw ImageError("out of memory for PNG reading");
    session.info = png_create_info_struct(session.png);
    if (!session.info) throw ImageError("out of memory for PNG reading");
    if (!ReadImage(&session))
        throw ImageError(session.refused ? session.message
                                         : "damaged PNG file: " + session.message);
    // After the end chunk, so that an interlaced file is checked whole before it is used.
    if (session.whole.width) {
        sink.decoderMemory.give(session.whole.samples.capacity());
        sink.whole(std::move(session.whole));
    }
}

RgbImage DecodePng(std::span<const std::uint8_t> bytes) {
    ImageSink sink;
    DecodePngRows(bytes, sink);
    return sink.take();
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    return Encode(image.width, image.height, PNG_COLOR_TYPE_RGB, 3, image.samples.data());
}

std::vector<std::uint8_t> EncodeGrayPng(int width, int height,
                                        std::span<const std::uint8_t> grays) {
    return Encode(width, height, PNG_COLOR_TYPE_GRAY, 1, grays.data());
}

}  // namespace plate::picture
