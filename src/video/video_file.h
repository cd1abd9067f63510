// Telling a video file by its content, as pictures are told by theirs.
#pragma once

#include <filesystem>

namespace plate::video {

// Whether the file is a video container or stream that GStreamer's type finding recognises
// (video/..., or Ogg); false for pictures, other files and files that cannot be read.
bool IsVideoFile(const std::filesystem::path& path);

}  // namespace plate::video
