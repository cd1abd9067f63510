// The frames that the benchmarks run on: synthetic scenes made here, and photographs read and
// scaled to the frame exactly as the command line does it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plate/frame.h"

namespace plate::bench {

struct BenchFrame {
    std::string name;
    ColorFrame colors;  // PlaneSize colour values, row-major
};

// A street scene with a plate, colour noise, thin lines on a ramp, and saturated stripes: each
// gives the stages a different amount of work.
std::vector<BenchFrame> SyntheticFrames();

// Every PNG, JPEG or BMP file of the folder, sorted by name, scaled to 384 x 288 (large JPEGs
// decoded reduced, as the command line does by default). Throws when the folder cannot be read
// or holds no picture.
std::vector<BenchFrame> PhotoFrames(const std::filesystem::path& folder);
// The picture files of the folder (PNG, JPEG, BMP by name), sorted. Throws when there is none.
std::vector<std::filesystem::path> PicturePaths(const std::filesystem::path& folder);

}  // namespace plate::bench
