#include "cli/evaluate/calibration_plot.h"

#include <algorithm>
#include <cmath>

#include "cli/evaluate/svg_plot.h"

namespace plate::cli {

std::string CalibrationPlotSvg(const std::vector<CalibrationBin>& bins, const std::string& title) {
    // Ticks at every fifth, so that the counts at the bins' middles stand between them.
    const SvgPlot plot(0, 1, 5);
    std::string svg = plot.begin(title, "box confidence (bins of 0.1)", /*belowTicks=*/1);
    int most = 0;
    for (const CalibrationBin& bin : bins) most = std::max(most, bin.boxes);
    if (most == 0) return svg + plot.note("no box") + SvgPlot::end();

    const char* Diagonal = "#777";
    const char* Observed = "#1f5fbf";
    svg += SvgFormat("<line x1=\"%.1f\" y1=\"%.1f\"", plot.x(0), SvgPlot::y(0)) +
           SvgFormat(" x2=\"%.1f\" y2=\"%.1f\"", plot.x(1), SvgPlot::y(1)) + " stroke=\"" +
           Diagonal + "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>";
    std::string points, dots;
    // The boxes per bin on the line under the ticks, after a label in the left margin.
    std::string counts = SvgFormat("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" fill=\"#555\">",
                                   SvgPlot::Left - 5, SvgPlot::lineBelow(1)) +
                         "boxes</text>";
    for (const CalibrationBin& bin : bins) {
        counts += SvgFormat("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#555\">",
                            plot.x(0.5 * (bin.low + bin.high)), SvgPlot::lineBelow(1)) +
                  std::to_string(bin.boxes) + "</text>";
        if (bin.boxes == 0) continue;
        const double px = plot.x(*bin.meanConfidence()), py = SvgPlot::y(*bin.hitRate());
        points += SvgFormat(points.empty() ? "%.1f,%.1f" : " %.1f,%.1f", px, py);
        // A dot's area grows with its boxes, so that a bin of two boxes does not look as sure as
        // one of two hundred.
        const double radius = 2.5 + 4.5 * std::sqrt(double(bin.boxes) / most);
        dots += SvgFormat("<circle cx=\"%.1f\" cy=\"%.1f\"", px, py) +
                SvgFormat(" r=\"%.1f\" fill=\"", radius) + Observed + "\"/>";
    }
    svg += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(Observed) +
           "\" points=\"" + points + "\"/>" + dots + counts;
    svg += plot.legend(0, Observed, "", "share of the bin's boxes holding the plate");
    svg += plot.legend(1, Diagonal, "5 3", "calibrated: that share = the confidence");
    svg += plot.legendText(2, "a dot at each bin's mean confidence, its area by its boxes");
    return svg + SvgPlot::end();
}

}  // namespace plate::cli
