#include "picture/jpeg_writer.h"

#include <csetjmp>
#include <cstdlib>
#include <string>

// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "picture/image_error.h"

namespace plate::picture {

namespace {

// What the error handler and the setjmp-guarded code touch lives outside the frame that calls
// setjmp, so that a longjmp out of libjpeg leaves no C++ object half-updated.
struct CompressSession {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    bool created = false;
    unsigned char* buffer = nullptr;  // libjpeg's memory destination, malloc'ed by it
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};

    ~CompressSession() {
        if (created) jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

void OnError(j_common_ptr info) {
    auto* session = static_cast<CompressSession*>(info->client_data);
    (*info->err->format_message)(info, session->message);
    std::longjmp(session->jump, 1);
}

// The guarded part: no object with a destructor lives in this frame.
bool Compress(CompressSession* session, const RgbImage& image, int quality) {
    if (setjmp(session->jump)) return false;
    jpeg_create_compress(&session->info);
    session->created = true;
    jpeg_mem_dest(&session->info, &session->buffer, &session->size);
    session->info.image_width = JDIMENSION(image.width);
    session->info.image_height = JDIMENSION(image.height);
    session->info.input_components = 3;
    session->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&session->info);
    jpeg_set_quality(&session->info, quality, TRUE);
    session->info.optimize_coding = TRUE;
    jpeg_start_compress(&session->info, TRUE);
    while (session->info.next_scanline < session->info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(int(session->info.next_scanline)));
        jpeg_write_scanlines(&session->info, &row, 1);
    }
    jpeg_finish_compress(&session->info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const RgbImage& image, int quality) {
    if (image.width <= 0 || image.height <= 0 || !image.complete())
        throw ImageError("cannot encode a JPEG file of an image without pixels");
    CompressSession session;
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.info.client_data = &session;
    if (!Compress(&session, image, quality))
        throw ImageError(std::string("cannot encode a JPEG file: ") + session.message);
    return std::vector<std::uint8_t>(session.buffer, session.buffer + session.size);
}

}  // namespace plate::picture
