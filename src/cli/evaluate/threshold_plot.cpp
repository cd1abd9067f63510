#include "cli/evaluate/threshold_plot.h"

#include <algorithm>
#include <cstdio>

namespace plate::cli {

namespace {

std::string Html(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Format(const char* format, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A tick's label: as few digits as the axis's range needs.
std::string TickLabel(double value, double range) {
    return Format(range >= 20 ? "%.0f" : range >= 2 ? "%.1f" : "%.2f", value);
}

}  // namespace

std::vector<ThresholdPoint> ThresholdCurve(const std::vector<ThresholdSample>& samples) {
    std::vector<ThresholdSample> boxed;
    for (const ThresholdSample& s : samples)
        if (s.value) boxed.push_back(s);
    std::sort(boxed.begin(), boxed.end(), [](const ThresholdSample& a, const ThresholdSample& b) {
        return *a.value < *b.value;
    });
    const double all = double(samples.size());
    std::vector<ThresholdPoint> curve;
    // From the highest value down, counting what a threshold at each value keeps.
    int kept = 0, hits = 0;
    for (std::size_t i = boxed.size(); i-- > 0;) {
        ++kept;
        hits += boxed[i].hit;
        if (i > 0 && *boxed[i - 1].value == *boxed[i].value) continue;
        curve.push_back({*boxed[i].value, kept / all, double(hits) / kept, hits / all});
    }
    std::reverse(curve.begin(), curve.end());
    return curve;
}

std::string ThresholdPlotSvg(const std::vector<ThresholdSample>& samples, double low, double high,
                             const std::string& axisLabel, const std::string& title) {
    constexpr double Width = 380, Height = 250, Left = 44, Right = 12, Top = 22, Bottom = 76;
    constexpr double PlotW = Width - Left - Right, PlotH = Height - Top - Bottom;
    if (!(high > low)) high = low + 1;
    const auto x = [&](double v) { return Left + PlotW * (std::clamp(v, low, high) - low) / (high - low); };
    const auto y = [&](double share) { return Top + PlotH * (1 - share); };
    std::string svg = Format("<svg width=\"%.0f\" height=\"%.0f\"", Width, Height) +
                      " font-family=\"sans-serif\" font-size=\"10\" role=\"img\">";
    svg += "<title>" + Html(title) + "</title>";
    svg += Format("<text x=\"%.0f\" y=\"14\" font-size=\"12\" font-weight=\"bold\">", Left) + Html(title) + "</text>";
    // Frame, horizontal grid at every quarter, ticks on both axes.
    svg += Format("<rect x=\"%.0f\" y=\"%.0f\"", Left, Top) + Format(" width=\"%.0f\" height=\"%.0f\" fill=\"none\" stroke=\"#888\"/>", PlotW, PlotH);
    for (int q = 0; q <= 4; ++q) {
        const double share = q / 4.0;
        svg += Format("<line x1=\"%.1f\" x2=\"%.1f\"", Left, Left + PlotW) +
               Format(" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>", y(share), y(share));
        svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", Left - 4, y(share) + 3) +
               Format("%.0f %%</text>", 100 * share);
        const double value = low + (high - low) * share;
        svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x(value), Top + PlotH + 12) +
               TickLabel(value, high - low) + "</text>";
    }
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", Left + PlotW / 2, Top + PlotH + 24) +
           Html(axisLabel) + "</text>";
    const std::vector<ThresholdPoint> curve = ThresholdCurve(samples);
    if (curve.empty()) {
        svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">no picture with a box</text>",
                      Left + PlotW / 2, Top + PlotH / 2);
    } else {
        // Steps: a share holds from one value up to the next.
        struct Line {
            double ThresholdPoint::*share;
            const char* colour;
            const char* dash;
            const char* label;
        };
        const Line lines[] = {
            {&ThresholdPoint::kept, "#888", "4 3", "pictures kept"},
            {&ThresholdPoint::hitRateOfKept, "#1f5fbf", "", "hit rate of those kept"},
            {&ThresholdPoint::hitsOfAll, "#d9700f", "", "hits kept, of all pictures"},
        };
        for (std::size_t l = 0; l < std::size(lines); ++l) {
            const Line& line = lines[l];
            // A threshold t in (v[i-1], v[i]] keeps what v[i] keeps; above the highest value
            // nothing is kept (the hit rate of nothing stays drawn at its last value).
            const auto beyond = [&](std::size_t i) {
                return i + 1 < curve.size() ? curve[i + 1].*line.share
                       : l == 1             ? curve.back().*line.share
                                            : 0.0;
            };
            std::string points = Format("%.1f,%.1f", x(low), y(curve.front().*line.share));
            for (std::size_t i = 0; i < curve.size(); ++i) {
                points += Format(" %.1f,%.1f", x(curve[i].threshold), y(curve[i].*line.share));
                points += Format(" %.1f,%.1f", x(curve[i].threshold), y(beyond(i)));
            }
            points += Format(" %.1f,%.1f", x(high), y(beyond(curve.size() - 1)));
            const std::string dash =
                *line.dash ? " stroke-dasharray=\"" + std::string(line.dash) + "\"" : "";
            svg += "<polyline fill=\"none\" stroke-width=\"1.6\" stroke=\"" +
                   std::string(line.colour) + "\"" + dash + " points=\"" + points + "\"/>";
            const double legendY = Top + PlotH + 38 + 12 * double(l);
            svg += Format("<line x1=\"%.1f\" x2=\"%.1f\"", Left, Left + 18) +
                   Format(" y1=\"%.1f\" y2=\"%.1f\"", legendY - 3, legendY - 3) + " stroke=\"" +
                   line.colour + "\" stroke-width=\"2\"" + dash + "/>";
            svg += Format("<text x=\"%.1f\" y=\"%.1f\">", Left + 24, legendY) + line.label +
                   "</text>";
        }
    }
    svg += "</svg>";
    return svg;
}

}  // namespace plate::cli
