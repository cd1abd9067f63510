#include "video/video_file.h"

#include <gst/base/gsttypefindhelper.h>

#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "picture/bmp_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/png_codec.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"

namespace plate::video {

namespace {

// Enough for every container's type finder (MPEG transport streams need a few packets).
constexpr std::size_t HeadBytes = 64 * 1024;

}  // namespace

bool IsVideoFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> head(HeadBytes);
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    // A picture that could not be read (too large, damaged) is no video either, and starting
    // GStreamer (its plugin registry: tens of megabytes) for it would be waste.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()),
                                              head.size());
    if (head.empty() || picture::LooksLikeJpeg(bytes) || picture::LooksLikePng(bytes) ||
        picture::LooksLikeBmp(bytes) || !GstreamerReady())
        return false;

    GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
    const CapsHandle caps = CapsHandle::adopt(gst_type_find_helper_for_data(
        nullptr, reinterpret_cast<const guint8*>(head.data()), head.size(), &probability));
    if (!caps || gst_caps_is_empty(caps.get()) || gst_caps_is_any(caps.get())) return false;
    const std::string_view type = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    // Pictures have their own readers; a picture format the command line does not take
    // (GIF, TIFF) is refused as a picture, not tried as a video.
    return type.starts_with("video/") || type == "application/ogg" || type == "application/x-ogg";
}

}  // namespace plate::video
