/*
 * Converts between PNG bytes in memory and 8-bit RGB or gray samples by way of libpng. Each call
 * builds its own PngSession, which libpng's callbacks reach through the error and io pointers.
 * ReadImage and WriteImage hold the setjmp points: a libpng error jumps back there, they return
 * false, and DecodePng or Encode turns that into an ImageError. C++ exceptions are thrown only
 * from those outer functions, once libpng is no longer on the call stack.
 */
#include "cli/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/image_error.h"

namespace plate::cli {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Everything libpng's callbacks and the setjmp-guarded code touch lives here, outside the frame
// that calls setjmp, so that a longjmp out of libpng leaves no C++ object half-updated.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Selects the matching destroy call in the destructor, so Encode sets it before it creates the
    // libpng struct.
    bool writing = false;
    std::string message;
    bool refused = false;  // readable, but not a picture the command line takes
    // reading
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    std::vector<std::uint8_t> decoded;  // rows of `channels` samples
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    int channels = 0;
    // writing
    std::vector<std::uint8_t> output;

    // Frees libpng's structs on normal return and on a throw alike; info may still be null if its
    // creation failed.
    ~PngSession() {
        if (!png) return;
        if (writing)
            png_destroy_write_struct(&png, &info);
        else
            png_destroy_read_struct(&png, &info, nullptr);
    }
};

// libpng requires that its error handler does not return. The text is copied into the session
// first, because it may lie in a stack frame that the jump abandons.
void OnError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    session->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // damaged ancillary chunks do not matter here

void OnRead(png_structp png, png_bytep out, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    // position never exceeds input.size(), so the subtraction cannot wrap. With 100 bytes and
    // position 90, a request for 16 finds only 10 left and fails before anything is copied.
    if (session->input.size() - session->position < length) png_error(png, "file is truncated");
    std::memcpy(out, session->input.data() + session->position, length);
    session->position += length;
}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    session->output.insert(session->output.end(), data, data + length);
}

void OnFlush(png_structp) {}

// Returns false when libpng reported an error (its message is in the session).
bool ReadImage(PngSession* session) {
    if (setjmp(png_jmpbuf(session->png))) return false;
    png_set_read_fn(session->png, session, OnRead);
    png_read_info(session->png, session->info);
    session->width = png_get_image_width(session->png, session->info);
    session->height = png_get_image_height(session->png, session->info);
    // The size is checked from the header alone, before the pixel buffer is allocated. `refused`
    // lets DecodePng pass the message on as it is instead of calling the file damaged.
    try {
        CheckImageSize(session->width, session->height);
    } catch (const ImageError& error) {
        session->message = error.what();
        session->refused = true;
        return false;
    }
    png_set_expand(session->png);  // palette to RGB, low-depth gray to 8 bits, tRNS to alpha
    png_set_scale_16(session->png);
    // With this, gray files also come out with 3 channels, or 4 with alpha, the two layouts that
    // DecodePng tells apart.
    png_set_gray_to_rgb(session->png);
    png_set_interlace_handling(session->png);
    // Brings the info struct in line with the conversions requested above. Channels and row bytes
    // must be read after this call; earlier they describe the stored format, and a palette row,
    // for example, would get too small a buffer.
    png_read_update_info(session->png, session->info);
    session->channels = png_get_channels(session->png, session->info);
    const std::size_t rowBytes = png_get_rowbytes(session->png, session->info);
    session->decoded.resize(rowBytes * session->height);
    session->rows.resize(session->height);
    for (png_uint_32 y = 0; y < session->height; ++y)
        session->rows[y] = session->decoded.data() + y * rowBytes;
    png_read_image(session->png, session->rows.data());
    // Reads on to the closing chunk, so a file cut off just after its pixel data still counts as
    // damaged.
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
    // Rows are packed without padding: row 2 of an RGB image 384 pixels wide starts at byte 2 *
    // 384 * 3 = 2304. The cast only satisfies libpng's signature; writing leaves the samples
    // unchanged.
    for (int y = 0; y < height; ++y)
        session.rows[std::size_t(y)] =
            const_cast<png_bytep>(samples + std::size_t(y) * std::size_t(width) * channels);
    if (!WriteImage(&session, width, height, colorType, session.rows.data()))
        throw ImageError("PNG encoding failed: " + session.message);
    // A member of a local object is not moved implicitly; std::move avoids copying the encoded
    // file.
    return std::move(session.output);
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
    // The length test comes first because std::equal would read past the end of a shorter input.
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

    RgbImage image(int(session.width), int(session.height));
    const std::size_t pixels = std::size_t(session.width) * session.height;
    const std::uint8_t* src = session.decoded.data();
    std::uint8_t* dst = image.samples.data();
    if (session.channels == 3) {
        std::copy(src, src + pixels * 3, dst);
    } else {
        // Over white: c * a + 255 * (255 - a), divided by 255 and rounded.
        for (std::size_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
            // Adding 127 makes the integer division round to nearest: 200 at alpha 128 gives
            // (25600 + 32385 + 127) / 255 = 227. Alpha 255 keeps the sample and alpha 0 gives
            // white.
            const unsigned alpha = src[3];
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<std::uint8_t>((src[c] * alpha + 255u * (255u - alpha) + 127u) /
                                                   255u);
        }
    }
    return image;
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    return Encode(image.width, image.height, PNG_COLOR_TYPE_RGB, 3, image.samples.data());
}

// `grays` must hold width * height bytes, since the row pointers are computed from the dimensions
// and not from the span's length.
std::vector<std::uint8_t> EncodeGrayPng(int width, int height,
                                        std::span<const std::uint8_t> grays) {
    return Encode(width, height, PNG_COLOR_TYPE_GRAY, 1, grays.data());
}

}  // namespace plate::cli
