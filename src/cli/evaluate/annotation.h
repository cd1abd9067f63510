// The plate annotation beside a picture: NAME.txt, one line, tab-separated
// "<image file> <x> <y> <width> <height> <plate text>", the box in the picture's own pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace plate::cli {

struct Annotation {
    std::string image;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

class AnnotationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An annotation is one short line; a larger file is no annotation (and a device or a FIFO named
// like one would give bytes for ever, or none).
inline constexpr std::size_t MaxAnnotationBytes = 64 << 10;

// Throws AnnotationError saying what is wrong with the line.
Annotation ParseAnnotation(const std::string& content);
// Throws AnnotationError when the file is missing, no regular file, larger than
// MaxAnnotationBytes or malformed. Never waits on a FIFO.
Annotation ReadAnnotation(const std::filesystem::path& path);
// Throws AnnotationError unless the box lies inside a picture of width x height.
void CheckAnnotationBox(const Annotation& annotation, std::int64_t width, std::int64_t height);

}  // namespace plate::cli
