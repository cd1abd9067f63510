#include "finder/components.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plate::finder {

namespace {

int Root(std::vector<int>& parent, int label) {
    while (parent[std::size_t(label)] != label) {
        int& up = parent[std::size_t(label)];
        up = parent[std::size_t(up)];  // halves the path for the next look-up
        label = up;
    }
    return label;
}

// Joins two components under the smaller of their roots, which is therefore always the label
// of the component's first run, and gathers their extents there.
int Join(ComponentScratch& s, int a, int b) {
    if (a == b) return a;
    const int low = std::min(a, b), high = std::max(a, b);
    s.parent[std::size_t(high)] = low;
    ComponentExtent& to = s.extents[std::size_t(low)];
    const ComponentExtent& from = s.extents[std::size_t(high)];
    to.x0 = std::min(to.x0, from.x0);
    to.y0 = std::min(to.y0, from.y0);
    to.x1 = std::max(to.x1, from.x1);
    to.y1 = std::max(to.y1, from.y1);
    to.area += from.area;
    return low;
}

// Bit i set when pixel i of the 64 from `pixels` is ink.
std::uint64_t InkBits(const std::uint8_t* pixels) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * k));
        const auto empty = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, zero)));
        bits |= std::uint64_t(~empty & 0xFFFFu) << (16 * k);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= std::uint64_t(pixels[i] != 0) << i;
    return bits;
#endif
}

// Appends the runs of nonzero pixels of one row. Sixty-four pixels are looked at a time, as bits,
// and a run's ends found from the first set or clear bit: a photograph's ink masks are mostly
// empty, and most runs are a stroke a few pixels wide.
void FindRuns(const std::uint8_t* row, int width, int longestRun,
              std::vector<ComponentScratch::Run>& runs) {
    const auto add = [&](int x0, int x1) {
        if (x1 - x0 <= longestRun) runs.push_back({x0, x1, -1});
    };
    int start = -1;  // where the run not yet ended began
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const std::uint64_t ink = InkBits(row + x);
        int i = 0;
        while (i < 64) {
            if (start < 0) {
                const std::uint64_t ahead = ink >> i;
                if (ahead == 0) break;
                i += std::countr_zero(ahead);
                start = x + i;
            }
            const std::uint64_t gaps = ~ink >> i;
            if (gaps == 0) break;  // the run goes on into the next 64 pixels
            i += std::countr_zero(gaps);
            add(start, x + i);
            start = -1;
        }
    }
    for (; x < width; ++x) {
        if (row[x] != 0) {
            if (start < 0) start = x;
        } else if (start >= 0) {
            add(start, x);
            start = -1;
        }
    }
    if (start >= 0) add(start, width);
}

}  // namespace

void FindComponents(const cv::Mat& mask, int longestRun, ComponentScratch& scratch,
                    std::vector<ComponentExtent>& components) {
    CV_Assert(mask.type() == CV_8UC1);
    scratch.above.clear();
    scratch.parent.clear();
    scratch.extents.clear();
    for (int y = 0; y < mask.rows; ++y) {
        scratch.current.clear();
        FindRuns(mask.ptr<std::uint8_t>(y), mask.cols, longestRun, scratch.current);
        // Runs of the row above that touch a run, diagonally included: they start at most one
        // pixel after its end and end at most one pixel before its start. Both lists run left
        // to right, so the first candidate only moves on.
        std::size_t first = 0;
        for (ComponentScratch::Run& run : scratch.current) {
            while (first < scratch.above.size() && scratch.above[first].x1 < run.x0) ++first;
            int label = -1;
            for (std::size_t b = first; b < scratch.above.size() && scratch.above[b].x0 <= run.x1;
                 ++b) {
                const int touching = Root(scratch.parent, scratch.above[b].label);
                label = label < 0 ? touching : Join(scratch, label, touching);
            }
            if (label < 0) {
                label = int(scratch.parent.size());
                scratch.parent.push_back(label);
                scratch.extents.push_back({run.x0, y, run.x1, y + 1, 0});
            }
            run.label = label;
            ComponentExtent& e = scratch.extents[std::size_t(label)];
            e.x0 = std::min(e.x0, run.x0);
            e.x1 = std::max(e.x1, run.x1);
            e.y1 = y + 1;
            e.area += run.x1 - run.x0;
        }
        std::swap(scratch.above, scratch.current);
    }
    components.clear();
    for (std::size_t label = 0; label < scratch.parent.size(); ++label)
        if (scratch.parent[label] == int(label)) components.push_back(scratch.extents[label]);
}

}  // namespace plate::finder
