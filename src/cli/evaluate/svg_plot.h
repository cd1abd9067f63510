// The frame that the report's inline SVG plots share: a title, shares from 0 to 100 % upwards, a
// range of values along, a legend below; sized and lettered to be read without zooming.
#pragma once

#include <string>

namespace plate::cli {

class SvgPlot {
  public:
    static constexpr double Width = 430, Height = 340;
    static constexpr double Left = 52, Right = 16, Top = 30, PlotHeight = 200;
    static constexpr double PlotWidth = Width - Left - Right;
    static constexpr double Bottom = Top + PlotHeight;

    // Values from `low` to `high` along, labelled at `xTicks` + 1 evenly spaced ticks.
    SvgPlot(double low, double high, int xTicks = 4);

    double x(double value) const;  // clamped to the range
    static double y(double share);

    // "<svg ...>", the title (escaped), the frame with its grid and ticks, and `axisLabel`
    // (escaped) under the values' ticks, `belowTicks` (0 or 1) lines further down; the legend
    // goes under it, up to three lines.
    std::string begin(const std::string& title, const std::string& axisLabel,
                      int belowTicks = 0) const;
    // The legend's `row`-th line (from 0): a sample of the stroke and its label (escaped).
    std::string legend(int row, const std::string& colour, const std::string& dash,
                       const std::string& label) const;
    // A legend line of text alone.
    std::string legendText(int row, const std::string& text) const;
    // A text in the middle of the plot, for a plot without data.
    std::string note(const std::string& text) const;
    static std::string end() { return "</svg>"; }

    // The y of the line of text `line` (from 0) under the plot: ticks, extra lines, axis label.
    static double lineBelow(int line) { return Bottom + 16 + 16 * double(line); }

  private:
    double low_, high_;
    int xTicks_;
};

// printf-style formatting of one or two numbers, for coordinates and labels.
std::string SvgFormat(const char* format, double a, double b = 0);

}  // namespace plate::cli
