/*
 * Builds the frame of a plot as pieces of SVG text that the caller joins. begin() opens the
 * element and must come first, curves placed with x() and y() and the legend lines follow, and
 * end() closes it. The object holds just the value range and tick count, which no method changes
 * after construction. Titles and labels pass through HtmlText; colours and dash patterns go in as
 * given.
 */
#include "cli/evaluate/svg_plot.h"

#include <algorithm>
#include <cstdio>

#include "cli/evaluate/html_text.h"

namespace plate::cli {

namespace {

// A tick's label: as few digits as the axis's range needs.
std::string TickLabel(double value, double range) {
    // A range of 1 with four steps needs two decimals, or 0.25 and 0.75 would be rounded; a range
    // of 100 gets whole numbers.
    return SvgFormat(range >= 20 ? "%.0f" : range >= 2 ? "%.1f" : "%.2f", value);
}

}  // namespace

std::string SvgFormat(const char* format, double a, double b) {
    char text[96];
    // A format with one placeholder ignores b. Output beyond 95 characters is cut, so texts of
    // unknown length are appended outside the format.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

SvgPlot::SvgPlot(double low, double high, int xTicks)
    : low_(low), high_(high > low ? high : low + 1), xTicks_(std::max(1, xTicks)) {}

double SvgPlot::x(double value) const {
    // In a range of 0 to 1, the value 0.5 lands at 52 + 362 * 0.5 = 233.
    return Left + PlotWidth * (std::clamp(value, low_, high_) - low_) / (high_ - low_);
}

// SVG's y grows downwards, hence 1 - share: 0.25 lands at 30 + 200 * 0.75 = 180. Shares are not
// clamped.
double SvgPlot::y(double share) { return Top + PlotHeight * (1 - share); }

std::string SvgPlot::begin(const std::string& title, const std::string& axisLabel,
                           int belowTicks) const {
    std::string svg = SvgFormat("<svg width=\"%.0f\" height=\"%.0f\"", Width, Height) +
                      " font-family=\"sans-serif\" font-size=\"12\" role=\"img\">";
    svg += "<title>" + HtmlText(title) + "</title>";
    svg += SvgFormat("<text x=\"%.0f\" y=\"18\" font-size=\"14\" font-weight=\"bold\">", Left) +
           HtmlText(title) + "</text>";
    svg += SvgFormat("<rect x=\"%.0f\" y=\"%.0f\"", Left, Top) +
           SvgFormat(" width=\"%.0f\" height=\"%.0f\" fill=\"none\" stroke=\"#888\"/>", PlotWidth,
                     PlotHeight);
    // A horizontal grid line at every quarter.
    for (int q = 0; q <= 4; ++q) {
        const double share = q / 4.0;
        svg += SvgFormat("<line x1=\"%.1f\" x2=\"%.1f\"", Left, Left + PlotWidth) +
               SvgFormat(" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>", y(share), y(share));
        svg +=
            SvgFormat("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", Left - 5, y(share) + 4) +
            SvgFormat("%.0f %%</text>", 100 * share);
    }
    for (int t = 0; t <= xTicks_; ++t) {
        const double value = low_ + (high_ - low_) * t / xTicks_;
        svg += SvgFormat("<line x1=\"%.1f\" x2=\"%.1f\"", x(value), x(value)) +
               SvgFormat(" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#888\"/>", Bottom, Bottom + 4);
        svg += SvgFormat("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x(value),
                         lineBelow(0)) +
               TickLabel(value, high_ - low_) + "</text>";
    }
    svg += SvgFormat("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", Left + PlotWidth / 2,
                     lineBelow(1 + belowTicks)) +
           HtmlText(axisLabel) + "</text>";
    return svg;
}

std::string SvgPlot::legend(int row, const std::string& colour, const std::string& dash,
                            const std::string& label) const {
    // Under the axis label, which stands on line 1 or 2.
    const double at = lineBelow(3 + row) + 2;
    const std::string dashing = dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"";
    return SvgFormat("<line x1=\"%.1f\" x2=\"%.1f\"", Left, Left + 22) +
           SvgFormat(" y1=\"%.1f\" y2=\"%.1f\"", at - 4, at - 4) + " stroke=\"" + colour +
           "\" stroke-width=\"2.5\"" + dashing + "/>" +
           SvgFormat("<text x=\"%.1f\" y=\"%.1f\">", Left + 30, at) + HtmlText(label) + "</text>";
}

std::string SvgPlot::legendText(int row, const std::string& text) const {
    return SvgFormat("<text x=\"%.1f\" y=\"%.1f\">", Left, lineBelow(3 + row) + 2) +
           HtmlText(text) + "</text>";
}

std::string SvgPlot::note(const std::string& text) const {
    return SvgFormat("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", Left + PlotWidth / 2,
                     Top + PlotHeight / 2) +
           HtmlText(text) + "</text>";
}

}  // namespace plate::cli
