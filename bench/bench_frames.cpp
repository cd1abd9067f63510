/*
 * Builds the frames to be timed, either from a formula evaluated at each pixel or from pictures.
 * The sample scene and the photographs both go through the same scaling to the frame size. For a
 * folder, the files are first filtered by extension and sorted, then read in that order, so the
 * result does not depend on how the directory lists them.
 */
#include "bench_frames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "picture/frame_scaler.h"
#include "picture/image_file.h"
#include "sample/sample_scene.h"

namespace plate::bench {

namespace {

// Calls color(x, y) row by row with x running fastest; a function that carries state, as the noise
// does, depends on this order to give the same frame each time.
template <typename Color>
ColorFrame FrameOf(Color color) {
    ColorFrame frame(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) frame[PixelIndex(x, y)] = color(x, y);
    return frame;
}

bool IsPicture(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png" ||
           extension == ".bmp";
}

}  // namespace

std::vector<BenchFrame> SyntheticFrames() {
    std::vector<BenchFrame> frames;
    frames.push_back({"street_scene", picture::ScaleToFrame(MakeSampleScene())});
    std::uint32_t state = 12345;
    frames.push_back({"colour_noise", FrameOf([&state](int, int) {
                          // Unsigned arithmetic wraps modulo 2^32. The shift drops the low 8 bits,
                          // which repeat after at most 256 steps in such a generator.
                          state = state * 1664525u + 1013904223u;
                          return static_cast<ColorValue>(state >> 8);
                      })});
    frames.push_back({"lines_on_ramp", FrameOf([](int x, int y) {
                          // Every ninth row has dashes 40 pixels long with gaps of 40. At y = 9, x
                          // = 30 gives 10, while x = 45 falls in a gap and gives 60 + 15 = 75.
                          const unsigned v = (y % 9 == 0 && (x / 40) % 2 == 0) ? 10 : 60 + x / 3;
                          return MakeColor(v, v, v);
                      })});
    frames.push_back({"saturated_stripes", FrameOf([](int x, int y) {
                          // Bands of 3 rows swap colours every 50 columns: at y = 3, x = 0 gives 1
                          // (first colour) and x = 50 gives 2 (second).
                          return (y / 3 + x / 50) % 2 ? MakeColor(255, 255, 0)
                                                      : MakeColor(0, 0, 255);
                      })});
    return frames;
}

std::vector<std::filesystem::path> PicturePaths(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && IsPicture(entry.path())) paths.push_back(entry.path());
    if (paths.empty()) throw std::runtime_error("no pictures in " + folder.string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<BenchFrame> PhotoFrames(const std::filesystem::path& folder) {
    std::vector<BenchFrame> frames;
    for (const auto& path : PicturePaths(folder))
        frames.push_back({path.filename().string(),
                          picture::ScaleToFrame(picture::ReadImageFile(path, true).pixels)});
    return frames;
}

}  // namespace plate::bench
