// The plate annotation beside a picture: NAME.txt, one line, tab-separated
// "<image file> <x> <y> <width> <height> <plate text>", the box in the picture's own pixels.
#pragma once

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

// Throws AnnotationError saying what is wrong with the line.
Annotation ParseAnnotation(const std::string& content);
// Throws AnnotationError when the file is missing or malformed.
Annotation ReadAnnotation(const std::filesystem::path& path);

}  // namespace plate::cli
