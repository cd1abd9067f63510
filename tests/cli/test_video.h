// Videos that the command line's tests make for themselves with GStreamer.
#pragma once

#include <filesystem>
#include <string>

namespace plate::cli::testing {

// Writes `frames` frames of GStreamer's moving test picture, width x height at 25 frames a
// second, as Motion JPEG in an AVI file, or encoded and muxed by `encodeAndMux` (a pipeline
// description such as "x264enc ! mp4mux"). Returns an empty text when it worked, otherwise why
// not (a plugin missing): the caller skips then.
std::string WriteTestVideo(const std::filesystem::path& path, int frames, int width, int height,
                           const std::string& encodeAndMux = "jpegenc ! avimux");

// Writes `frames` frames of the PNG file `picture` as a PNG-coded AVI file at 5 frames a second:
// every frame the picture's exact pixels. Returns an empty text when it worked, otherwise why
// not.
std::string WritePictureVideo(const std::filesystem::path& path,
                              const std::filesystem::path& picture, int frames);

// Whether GStreamer has the element.
bool HasElement(const std::string& name);

}  // namespace plate::cli::testing
