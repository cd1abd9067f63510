// Videos that the command line's tests make for themselves with GStreamer.
#pragma once

#include <filesystem>
#include <string>

namespace plate::cli::testing {

// Writes `frames` frames of GStreamer's moving test picture, width x height at 25 frames a
// second, as Motion JPEG in an AVI file. Returns an empty text when it worked, otherwise why not
// (a plugin missing): the caller skips then.
std::string WriteTestVideo(const std::filesystem::path& path, int frames, int width, int height);

// A local TCP port that refuses connections (bound once, then closed).
int RefusingPort();

}  // namespace plate::cli::testing
