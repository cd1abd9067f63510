// How the hit rate trades against a threshold on the best box's confidence (or score), as an
// inline SVG plot for the report: keep only pictures whose best box reaches the threshold, and
// see how many are kept, how many of those are hits, and how many hits are left of all pictures.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plate::cli {

struct ThresholdSample {
    std::optional<double> value;  // the best box's confidence or score; none without a box
    bool hit = false;             // the best box holds the plate's centre
};

struct ThresholdPoint {
    double threshold = 0;
    double kept = 0;           // share of all pictures whose best box reaches the threshold
    double hitRateOfKept = 0;  // share of those that are hits (1 when none is kept)
    double hitsOfAll = 0;      // share of all pictures that are kept hits
};

// One point per distinct value, rising; the first keeps every picture that has a box.
std::vector<ThresholdPoint> ThresholdCurve(const std::vector<ThresholdSample>& samples);

// An <svg> element (SvgPlot): the three shares against the threshold, from `low`
// to `high` on the horizontal axis (0 to 1 for confidences), a legend, `title` above. A plot
// without samples says so.
std::string ThresholdPlotSvg(const std::vector<ThresholdSample>& samples, double low, double high,
                             const std::string& axisLabel, const std::string& title);

}  // namespace plate::cli
