/*
 * Turns samples into a curve of shares per threshold and draws it as three stepped lines.
 * ThresholdPlotSvg gets its points from ThresholdCurve, which sorts them by rising threshold, and
 * the steps rely on that order.
 */
#include "cli/evaluate/threshold_plot.h"

#include <algorithm>

#include "cli/evaluate/svg_plot.h"

namespace plate::cli {

std::vector<ThresholdPoint> ThresholdCurve(const std::vector<ThresholdSample>& samples) {
    std::vector<ThresholdSample> boxed;
    // Samples without a box are left out here but still count in `all`, so the kept share may stay
    // below 1 even at the lowest threshold.
    for (const ThresholdSample& s : samples)
        if (s.value) boxed.push_back(s);
    std::sort(boxed.begin(), boxed.end(), [](const ThresholdSample& a, const ThresholdSample& b) {
        return *a.value < *b.value;
    });
    const double all = double(samples.size());
    std::vector<ThresholdPoint> curve;
    // From the highest value down, counting what a threshold at each value keeps.
    int kept = 0, hits = 0;
    // Testing before the decrement lets the unsigned index stop after 0 instead of wrapping.
    for (std::size_t i = boxed.size(); i-- > 0;) {
        ++kept;
        hits += boxed[i].hit;
        // Equal values are kept or dropped together, so a point is added only after the last of
        // them is counted. Hit 0.9, hit 0.5, miss 0.5 and one sample without a box give kept 0.25
        // at 0.9, then kept 0.75 with a hit rate of 2/3 at 0.5.
        if (i > 0 && *boxed[i - 1].value == *boxed[i].value) continue;
        curve.push_back({*boxed[i].value, kept / all, double(hits) / kept, hits / all});
    }
    std::reverse(curve.begin(), curve.end());
    return curve;
}

std::string ThresholdPlotSvg(const std::vector<ThresholdSample>& samples, double low, double high,
                             const std::string& axisLabel, const std::string& title) {
    const SvgPlot plot(low, high);
    std::string svg = plot.begin(title, axisLabel);
    const std::vector<ThresholdPoint> curve = ThresholdCurve(samples);
    // The code below reads curve.front() and curve.size() - 1, which need at least one point.
    if (curve.empty()) return svg + plot.note("no picture with a box") + SvgPlot::end();
    // Steps: a share holds from one value up to the next.
    struct Line {
        double ThresholdPoint::*share;
        const char* colour;
        const char* dash;
        const char* label;
    };
    const Line lines[] = {
        {&ThresholdPoint::kept, "#777", "5 3", "pictures kept (at the threshold or above)"},
        {&ThresholdPoint::hitRateOfKept, "#1f5fbf", "", "hit rate of those kept"},
        {&ThresholdPoint::hitsOfAll, "#d9700f", "", "hits kept, of all pictures"},
    };
    for (std::size_t l = 0; l < std::size(lines); ++l) {
        const Line& line = lines[l];
        // A threshold t in (v[i-1], v[i]] keeps what v[i] keeps; above the highest value nothing
        // is kept (the hit rate of nothing stays drawn at its last value).
        const auto beyond = [&](std::size_t i) {
            return i + 1 < curve.size() ? curve[i + 1].*line.share
                   : l == 1             ? curve.back().*line.share
                                        : 0.0;
        };
        std::string points =
            SvgFormat("%.1f,%.1f", plot.x(low), SvgPlot::y(curve.front().*line.share));
        for (std::size_t i = 0; i < curve.size(); ++i) {
            points += SvgFormat(" %.1f,%.1f", plot.x(curve[i].threshold),
                                SvgPlot::y(curve[i].*line.share));
            // Two points at the same x draw the vertical step. With kept shares of 0.75 at 0.5 and
            // 0.25 at 0.9, the line falls to 0.25 at 0.5 and to 0 at 0.9.
            points += SvgFormat(" %.1f,%.1f", plot.x(curve[i].threshold), SvgPlot::y(beyond(i)));
        }
        points += SvgFormat(" %.1f,%.1f", plot.x(high), SvgPlot::y(beyond(curve.size() - 1)));
        const std::string dash =
            *line.dash ? " stroke-dasharray=\"" + std::string(line.dash) + "\"" : "";
        svg += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(line.colour) +
               "\"" + dash + " points=\"" + points + "\"/>";
        svg += plot.legend(int(l), line.colour, line.dash, line.label);
    }
    return svg + SvgPlot::end();
}

}  // namespace plate::cli
