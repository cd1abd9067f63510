#include "picture/png_codec.h"

#include <png.h>

#include <algorithm>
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
    RgbImage image;  // filled row by row as libpng delivers them
    // Rows as libpng delivers them (RGB or RGBA) where they cannot go straight into the image:
    // one row with an alpha channel, or the whole picture when it is interlaced, since each
    // pass adds pixels to every row. Left uninitialized, so that a file that ends early costs
    // only the rows it really held.
    std::unique_ptr<std::uint8_t[]> buffer;
    // writing
    std::vector<std::uint8_t> output;
    std::vector<png_bytep> rows;

    ~PngSession() {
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
    session->image = RgbImage::Reserved(int(width), int(height));
    const std::size_t rowBytes = width * (alpha ? 4 : 3);
    // The row of the buffer or image that libpng's row y goes to, and where it ends up.
    const auto finish = [&](const std::uint8_t* delivered, std::uint8_t* row) {
        if (alpha)
            CompositeOverWhite(delivered, row, width);
        else if (delivered != row)
            std::memcpy(row, delivered, rowBytes);
    };
    if (passes > 1) {
        session->buffer.reset(new std::uint8_t[rowBytes * height]);
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t y = 0; y < height; ++y)
                png_read_row(session->png, session->buffer.get() + y * rowBytes, nullptr);
        for (std::size_t y = 0; y < height; ++y)
            finish(session->buffer.get() + y * rowBytes, session->image.appendRow());
    } else {
        if (alpha) session->buffer.reset(new std::uint8_t[rowBytes]);
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* row = session->image.appendRow();
            std::uint8_t* delivered = alpha ? session->buffer.get() : row;
            png_read_row(session->png, delivered, nullptr);
            finish(delivered, row);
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

RgbImage DecodePng(std::span<const std::uint8_t> bytes) {
    PngSession session;
    session.input = bytes;
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
    if (!session.png) throw ImageError("out of memory for PNG reading");
    session.info = png_create_info_struct(session.png);
    if (!session.info) throw ImageError("out of memory for PNG reading");
    if (!ReadImage(&session))
        throw ImageError(session.refused ? session.message
                                         : "damaged PNG file: " + session.message);

    return std::move(session.image);
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    return Encode(image.width, image.height, PNG_COLOR_TYPE_RGB, 3, image.samples.data());
}

std::vector<std::uint8_t> EncodeGrayPng(int width, int height,
                                        std::span<const std::uint8_t> grays) {
    return Encode(width, height, PNG_COLOR_TYPE_GRAY, 1, grays.data());
}

}  // namespace plate::picture
