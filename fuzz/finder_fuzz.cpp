// Fuzz target: the character-row plate finder on a gray picture. The first four bytes give the
// width and height (each 1 to 512), the fifth the number of plates asked for (0 to 4) and the
// padding at the end of each row (0 to 15 bytes); the rest are the pixels, repeated to fill the
// picture. Besides crashes and sanitizer reports, it checks what FindPlates promises for any
// picture: at most that many boxes, each non-empty and inside the picture, with a finite score.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "finder/plate_finder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int width = 1 + ((data[0] | data[1] << 8) % 512);
    const int height = 1 + ((data[2] | data[3] << 8) % 512);
    const int plates = (data[4] & 0x0F) % 5;
    const std::size_t stride = std::size_t(width) + (data[4] >> 4);
    const std::uint8_t* pixels = data + 5;
    const std::size_t count = size - 5;
    std::vector<std::uint8_t> picture(stride * std::size_t(height));
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = count ? pixels[i % count] : 0;
    static const bool once = (plate::finder::KeepToCallingThread(), true);
    (void)once;
    const std::vector<plate::Box> boxes =
        plate::finder::FindPlates({picture.data(), width, height, stride}, plates);
    if (int(boxes.size()) > plates) {
        std::cerr << boxes.size() << " boxes for " << plates << " plates\n";
        std::abort();
    }
    for (const plate::Box& box : boxes)
        if (box.empty() || box.x0 < 0 || box.y0 < 0 || box.x1 > width || box.y1 > height ||
            !std::isfinite(box.score)) {
            std::cerr << "box " << box.x0 << "," << box.y0 << " - " << box.x1 << "," << box.y1
                      << " (score " << box.score << ") in a " << width << " x " << height
                      << " picture\n";
            std::abort();
        }
    return 0;
}
