// Fuzz target: the annotation reader. The first four bytes give the picture's width and height
// (each 1 to 65536), the rest is the annotation file's content. Besides crashes and sanitizer
// reports (an overflow in the box's arithmetic among them), it checks that an annotation taken
// as valid describes a non-empty box inside the picture.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "cli/evaluate/annotation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::int64_t width = 1 + std::int64_t(data[0] | data[1] << 8);
    const std::int64_t height = 1 + std::int64_t(data[2] | data[3] << 8);
    const std::string content(reinterpret_cast<const char*>(data + 4), size - 4);
    plate::cli::Annotation a;
    try {
        a = plate::cli::ParseAnnotation(content);
        plate::cli::CheckAnnotationBox(a, width, height);
    } catch (const plate::cli::AnnotationError&) {
        return 0;
    }
    if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0 ||
        std::int64_t{a.x} + a.width > width || std::int64_t{a.y} + a.height > height) {
        std::cerr << "box " << a.x << "," << a.y << " " << a.width << " x " << a.height
                  << " accepted for a " << width << " x " << height << " picture\n";
        std::abort();
    }
    return 0;
}
