#include "picture/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <string>
#include <vector>

// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "picture/image_error.h"

namespace plate::picture {

namespace {

// Everything the error handler and the setjmp-guarded code touch lives here, outside the frame
// that calls setjmp, so that a longjmp out of libjpeg leaves no C++ object half-updated.
struct JpegSession {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;
    std::string message;
    std::optional<ScaleFloor> floor;
    int scaleEighths = 8;
    bool adobeInverted = false;
    // The blocks the scans so far have passed over, and how many they may.
    int countedScan = 0;
    std::uint64_t blockVisits = 0;
    std::uint64_t blockVisitLimit = 0;
    RowSink* sink = nullptr;           // receives the rows as the decoder delivers them
    std::vector<std::uint8_t> inkRow;  // one row of CMYK samples

    ~JpegSession() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

JpegSession* SessionOf(j_common_ptr info) { return static_cast<JpegSession*>(info->client_data); }

// The most memory libjpeg may take for the coefficients of an arithmetic-coded file that keeps
// them (a progressive one, or a sequential one of several scans, each of one component). Such a
// file may hold 64 blocks in a byte (see HoldsItsBlocks), so 16 KB could otherwise claim the
// coefficients of 40 megapixels. No camera writes arithmetic coding; 128 MB hold those of about
// 40 megapixels in 4:2:0. A file of one interleaved scan keeps no coefficients.
constexpr long MaxArithmeticMemory = 128L << 20;

void OnError(j_common_ptr info) {
    JpegSession* session = SessionOf(info);
    if (info->err->msg_code == JERR_NO_BACKING_STORE) {
        // libjpeg's way of saying that the memory limit above was reached.
        session->message = "arithmetic-coded picture too large (over " +
                           std::to_string(MaxArithmeticMemory >> 20) + " MB of coefficients)";
    } else {
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        session->message = text;
    }
    std::longjmp(session->jump, 1);
}

// Every scan of a progressive file passes over the whole picture, and libjpeg takes any number
// of them (a repeated scan only draws a warning), so a small file of thousands of scans would keep
// the decoder busy for minutes. Encoders write about ten (libjpeg's standard progression: 10 for
// a colour picture); this leaves ample room.
constexpr int MaxScans = 500;

// The scan count alone does not bound the work: each scan passes over every block of its
// components, and an empty refinement scan of a large picture costs a few bytes of file and
// 0.1 s of decoding. So the blocks all scans pass over together may be at most this many times
// the picture's blocks. libjpeg's standard progression passes over them 4.7 (4:4:4) to 6 (gray)
// times, a sequential file once. A small picture may take more passes, up to this many blocks
// in all (a 4-megapixel picture's standard progression), the scan count then being its bound.
constexpr std::uint64_t MaxPassesPerBlock = 20;
constexpr std::uint64_t MinBlockVisitLimit = std::uint64_t{4} << 20;

std::uint64_t BlocksOf(const jpeg_component_info& component) {
    return std::uint64_t(component.width_in_blocks) * component.height_in_blocks;
}

void Refuse(JpegSession* session, std::string message) {
    session->message = std::move(message);
    std::longjmp(session->jump, 1);
}

// Called before each part of the input is decoded; a new scan's blocks are counted before any
// of them is.
void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    JpegSession* session = SessionOf(info);
    if (decompress->input_scan_number > MaxScans)
        Refuse(session, "more than " + std::to_string(MaxScans) + " scans");
    if (decompress->input_scan_number == session->countedScan) return;
    session->countedScan = decompress->input_scan_number;
    for (int c = 0; c < decompress->comps_in_scan; ++c)
        session->blockVisits += BlocksOf(*decompress->cur_comp_info[c]);
    if (session->blockVisits > session->blockVisitLimit)
        Refuse(session, "its scans pass over the picture more than " +
                            std::to_string(MaxPassesPerBlock) + " times");
}

// Warnings are silent, except that a file cut short must not pass for a complete picture:
// one that simply ends (libjpeg adds an end marker and fills the rest with gray), and one cut
// and closed with an end marker of its own, whose scan ends at a marker before its last block.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 &&
        (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        OnError(info);
}

// Whether the file is long enough to hold the picture its header claims. With Huffman coding
// every 8 x 8 block of every component costs at least one bit (its first DC code), so a file
// of fewer bytes than blocks / 8 is a header without its picture. Arithmetic coding adapts its
// probabilities and has no such floor, but a real picture, even of one plain colour, takes far
// more than a byte per 64 blocks (libjpeg writes a plain 2048 x 1536 picture at about 8 blocks
// a byte). Refusing a shorter file before jpeg_start_decompress keeps a few hundred bytes from
// reserving the coefficient memory of a picture of many megapixels, or from keeping the decoder
// busy for seconds over blocks that the file does not hold.
constexpr std::uint64_t MaxArithmeticBlocksPerByte = 64;

bool HoldsItsBlocks(const jpeg_decompress_struct& info, std::size_t fileBytes) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks +=
            std::uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return std::uint64_t(fileBytes) * (info.arith_code ? MaxArithmeticBlocksPerByte : 8) >= blocks;
}

// CMYK to RGB. Adobe's files store the inks inverted (255 = no ink).
void InksToRgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels, bool inverted) {
    for (std::size_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
        const unsigned k = inverted ? src[3] : 255u - src[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? src[c] : 255u - src[c];
            dst[c] = static_cast<std::uint8_t>((ink * k + 127u) / 255u);
        }
    }
}

bool Decode(JpegSession* session, std::span<const std::uint8_t> bytes) {
    if (setjmp(session->jump)) return false;
    jpeg_create_decompress(&session->info);  // clears everything but the error handler
    session->created = true;
    session->progress.progress_monitor = OnProgress;
    session->info.progress = &session->progress;
    jpeg_mem_src(&session->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&session->info, TRUE);
    // Checked before anything is allocated for the pixels; the exception leaves no libjpeg frame.
    CheckImageSize(session->info.image_width, session->info.image_height);
    if (!HoldsItsBlocks(session->info, bytes.size()))
        throw ImageError("damaged JPEG file: too short for " +
                         std::to_string(session->info.image_width) + " x " +
                         std::to_string(session->info.image_height) + " pixels");
    if (session->info.arith_code) session->info.mem->max_memory_to_use = MaxArithmeticMemory;
    std::uint64_t blocks = 0;
    for (int c = 0; c < session->info.num_components; ++c)
        blocks += BlocksOf(session->info.comp_info[c]);
    session->blockVisitLimit = std::max(MaxPassesPerBlock * blocks, MinBlockVisitLimit);
    const J_COLOR_SPACE space = session->info.jpeg_color_space;
    const bool inkFile = space == JCS_CMYK || space == JCS_YCCK;
    // Gray out of a YCbCr or gray file is its Y as stored: no colour conversion at all. Inks are
    // converted to RGB first, as for a colour sink.
    const bool gray = session->sink->takesGray() && !inkFile;
    session->info.out_color_space = inkFile ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
    session->adobeInverted = session->info.saw_Adobe_marker;
    if (session->floor)
        session->scaleEighths = JpegScaleEighths(int(session->info.image_width),
                                                 int(session->info.image_height), *session->floor);
    session->info.scale_num = static_cast<unsigned>(session->scaleEighths);
    session->info.scale_denom = 8;
    jpeg_start_decompress(&session->info);
    const int width = int(session->info.output_width);
    const bool inks = session->info.output_components == 4;
    session->sink->start({int(session->info.image_width), int(session->info.image_height), width,
                          int(session->info.output_height), 8 / session->scaleEighths,
                          gray ? 1 : 3});
    if (inks) session->inkRow.resize(std::size_t(width) * 4);
    while (session->info.output_scanline < session->info.output_height) {
        std::uint8_t* row = session->sink->rowBuffer();
        JSAMPROW target = inks ? session->inkRow.data() : row;
        jpeg_read_scanlines(&session->info, &target, 1);
        if (inks) InksToRgb(target, row, std::size_t(width), session->adobeInverted);
        session->sink->rowDone();
    }
    jpeg_finish_decompress(&session->info);
    return true;
}

}  // namespace

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

int JpegScaleEighths(int width, int height, ScaleFloor floor) {
    for (int k : {1, 2, 4}) {
        const std::int64_t w = (std::int64_t{width} * k + 7) / 8;
        const std::int64_t h = (std::int64_t{height} * k + 7) / 8;
        if (w >= floor.width && h >= floor.height) return k;
    }
    return 8;
}

void DecodeJpegRows(std::span<const std::uint8_t> bytes, std::optional<ScaleFloor> floor,
                    RowSink& sink) {
    JpegSession session;
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.emit_message = OnMessage;
    session.info.client_data = &session;
    session.floor = floor;
    session.sink = &sink;
    if (!Decode(&session, bytes)) throw ImageError("damaged JPEG file: " + session.message);
}

DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes, std::optional<ScaleFloor> floor) {
    ImageSink sink;
    DecodeJpegRows(bytes, floor, sink);
    return sink.takeDecoded();
}

}  // namespace plate::picture
