#include "finder/components.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Appends the runs of nonzero pixels of one row. Empty stretches are passed eight pixels at a
// time.
void FindRuns(const std::uint8_t* row, int width, std::vector<ComponentScratch::Run>& runs) {
    int x = 0;
    while (x < width) {
        while (x + 8 <= width) {
            std::uint64_t eight;
            std::memcpy(&eight, row + x, sizeof eight);
            if (eight != 0) break;
            x += 8;
        }
        while (x < width && row[x] == 0) ++x;
        if (x == width) return;
        const int start = x;
        while (x < width && row[x] != 0) ++x;
        runs.push_back({start, x, -1});
    }
}

}  // namespace

void FindComponents(const cv::Mat& mask, ComponentScratch& scratch,
                    std::vector<ComponentExtent>& components) {
    CV_Assert(mask.type() == CV_8UC1);
    scratch.above.clear();
    scratch.parent.clear();
    scratch.extents.clear();
    for (int y = 0; y < mask.rows; ++y) {
        scratch.current.clear();
        FindRuns(mask.ptr<std::uint8_t>(y), mask.cols, scratch.current);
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
