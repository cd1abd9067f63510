// Connected components of a mask, measured without a label image.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace plate::finder {

// A component's box (x1/y1 exclusive) and pixel count.
struct ComponentExtent {
    int x0, y0, x1, y1, area;
};

// Buffers that one thread reuses from call to call.
struct ComponentScratch {
    struct Run {
        int x0, x1;  // x1 exclusive
        int label;
    };
    std::vector<Run> above, current;
    std::vector<int> parent;
    std::vector<ComponentExtent> extents;
};

// The 8-connected components of the nonzero pixels of `mask` (CV_8UC1), in the order of their
// first pixel (rows top to bottom, each left to right). Runs of more than `longestRun` pixels
// along a row are left out, as if they were not ink. Works on runs of pixels rather than
// labelling each one: a photograph's ink masks are mostly empty, and only the boxes and counts
// are wanted.
void FindComponents(const cv::Mat& mask, int longestRun, ComponentScratch& scratch,
                    std::vector<ComponentExtent>& components);

}  // namespace plate::finder
