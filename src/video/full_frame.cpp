#include "video/full_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plate::video {

namespace {

// The source span [begin, end) that output index i covers, and each source index's share of it.
struct Taps {
    std::vector<int> first;       // per output index: its first source index
    std::vector<int> count;       // per output index: how many source indices it touches
    std::vector<double> weights;  // per output index, `count` of them, summing to 1
    std::vector<std::size_t> at;  // per output index: where its weights start
};

Taps AreaTaps(int source, int target) {
    Taps taps;
    const double step = double(source) / target;
    for (int i = 0; i < target; ++i) {
        const double begin = i * step, end = (i + 1) * step;
        const int first = int(std::floor(begin));
        const int last = std::min(source - 1, int(std::ceil(end)) - 1);
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.at.push_back(taps.weights.size());
        for (int s = first; s <= last; ++s)
            taps.weights.push_back((std::min(end, s + 1.0) - std::max(begin, double(s))) / step);
    }
    return taps;
}

}  // namespace

std::pair<int, int> FullFrameSize(int width, int height) {
    if (width <= FullFrameMaxWidth && height <= FullFrameMaxHeight) return {width, height};
    const double factor =
        std::min(double(FullFrameMaxWidth) / width, double(FullFrameMaxHeight) / height);
    return {std::clamp(int(std::lround(width * factor)), 1, FullFrameMaxWidth),
            std::clamp(int(std::lround(height * factor)), 1, FullFrameMaxHeight)};
}

void TakeFullFrame(const std::uint8_t* data, std::size_t stride, int width, int height,
                   FullFrame& out, int channels) {
    const auto [w, h] = FullFrameSize(width, height);
    const std::size_t c = std::size_t(channels);
    out.width = w;
    out.height = h;
    out.sourceWidth = width;
    out.sourceHeight = height;
    out.channels = channels;
    out.pixels.resize(std::size_t(w) * h * c);
    if (w == width && h == height) {
        for (int y = 0; y < h; ++y)
            std::memcpy(out.pixels.data() + std::size_t(y) * w * c, data + y * stride,
                        std::size_t(w) * c);
        return;
    }
    // Each source row is reduced across once (a row on the border of two output rows is kept
    // for the second), then added to the output rows it lies in, by its share of each.
    const Taps across = AreaTaps(width, w), down = AreaTaps(height, h);
    std::vector<double> reduced(std::size_t(w) * c), sum(std::size_t(w) * c);
    int reducedRow = -1;
    for (int y = 0; y < h; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int k = 0; k < down.count[y]; ++k) {
            const int sourceRow = down.first[y] + k;
            if (sourceRow != reducedRow) {
                const std::uint8_t* in = data + std::size_t(sourceRow) * stride;
                for (int x = 0; x < w; ++x)
                    for (std::size_t channel = 0; channel < c; ++channel) {
                        double value = 0;
                        for (int j = 0; j < across.count[x]; ++j)
                            value += across.weights[across.at[x] + j] *
                                     in[std::size_t(across.first[x] + j) * c + channel];
                        reduced[std::size_t(x) * c + channel] = value;
                    }
                reducedRow = sourceRow;
            }
            const double share = down.weights[down.at[y] + k];
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += share * reduced[i];
        }
        std::uint8_t* target = out.pixels.data() + std::size_t(y) * w * c;
        for (std::size_t i = 0; i < sum.size(); ++i)
            target[i] = std::uint8_t(std::clamp(std::lround(sum[i]), 0L, 255L));
    }
}

void StretchStudioRange(FullFrame& gray) {
    std::uint8_t levels[256];
    for (int v = 0; v < 256; ++v)
        levels[v] = std::uint8_t(std::clamp(int(std::lround((v - 16) * 255.0 / 219.0)), 0, 255));
    for (std::uint8_t& pixel : gray.pixels) pixel = levels[pixel];
}

}  // namespace plate::video
