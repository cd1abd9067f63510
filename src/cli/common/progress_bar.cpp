/*
 * Draws a progress line in place on a terminal by clearing the current line and writing over it.
 * update() decides whether a redraw is due and takes the text from Line(), which depends on its
 * arguments alone; clear() and finish() wipe what was drawn. `shown_` ties them together: it tells
 * whether a line stands there now.
 */
#include "cli/common/progress_bar.h"

#include <cmath>
#include <cstdio>

namespace plate::cli {

namespace {

constexpr int BarWidth = 30;
constexpr const char* ClearLine = "\r\033[K";

// Minutes and two-digit seconds, the minutes not split into hours: 125 s gives 2:05, 3700 s gives
// 61:40.
std::string Clock(double seconds) {
    const long whole = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::size_t total, bool enabled)
    : out_(out), total_(total), enabled_(enabled) {}

std::string ProgressBar::Line(std::size_t done, std::size_t total,
                              std::chrono::duration<double> elapsed) {
    const double seconds = elapsed.count();
    if (total == UnknownTotal) {
        std::string line = std::to_string(done) + " done";
        if (done > 0 && seconds > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "  %.1f images/s", double(done) / seconds);
            line += text;
        }
        return line;
    }
    // An empty batch counts as complete, which also avoids dividing by zero. With 5 of 20 the
    // fraction is 0.25 and int(7.5) fills 7 of the 30 cells.
    const double fraction = total ? double(done) / double(total) : 1.0;
    const int filled = int(fraction * BarWidth);
    std::string line(1, '[');
    line.append(std::size_t(filled), '#');
    line.append(std::size_t(BarWidth - filled), '.');
    line += "] " + std::to_string(done) + "/" + std::to_string(total);
    if (done > 0 && seconds > 0) {
        const double rate = double(done) / seconds;
        char text[32];
        std::snprintf(text, sizeof text, "  %.1f images/s", rate);
        line += text;
        line += "  " + Clock(double(total - done) / rate) + " left";
    }
    return line;
}

void ProgressBar::update(std::size_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // UnknownTotal is the largest size_t, so no smaller count gets past the interval as a last one
    // would.
    if (shown_ && done < total_ && now - drawn_ < RedrawInterval) return;
    out_ << ClearLine << Line(done, total_, now - start_) << std::flush;
    shown_ = true;
    drawn_ = now;
}

void ProgressBar::clear() {
    if (!enabled_ || !shown_) return;
    out_ << ClearLine << std::flush;
    shown_ = false;
}

void ProgressBar::finish() { clear(); }

}  // namespace plate::cli
