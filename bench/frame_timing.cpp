/*
 * Reduces the timed calls of each frame to one median, and those medians to the figures of a whole
 * set. Two static maps keep results between the benchmark runs and the summary; both are handed
 * out by reference for callers to fill.
 */
#include "frame_timing.h"

#include <algorithm>
#include <cmath>

namespace plate::bench {

namespace {
// Takes a copy because it sorts. The list must not be empty; callers check this first. An even
// count averages the middle two: {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}  // namespace

FrameFigures FiguresOf(const FrameSamples& samples) {
    FrameFigures figures;
    std::vector<double> perFrame;
    for (const std::vector<double>& calls : samples.perFrame()) {
        if (calls.empty()) continue;
        perFrame.push_back(Median(calls) * 1e6);
        figures.callsPerFrame = calls.size();
    }
    // With no timed call at all, the figures stay zero; past this point the rank below is at least
    // 1.
    if (perFrame.empty()) return figures;
    figures.frames = perFrame.size();
    figures.medianUs = Median(perFrame);
    double sum = 0;
    for (double us : perFrame) sum += us;
    figures.meanUs = sum / static_cast<double>(perFrame.size());
    std::sort(perFrame.begin(), perFrame.end());
    // The rank counts from 1: for 30 frames 0.95 * 30 = 28.5 rounds up to 29, which is index 28.
    const auto rank =
        static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(perFrame.size())));
    figures.p95Us = perFrame[rank - 1];
    figures.maxUs = perFrame.back();
    return figures;
}

std::map<FigureKey, FrameFigures>& RecordedFigures() {
    static std::map<FigureKey, FrameFigures> figures;
    return figures;
}

std::map<std::string, std::vector<double>>& RecordedRepetitions() {
    static std::map<std::string, std::vector<double>> repetitions;
    return repetitions;
}

double SummaryMedianUs(const std::string& name, const FrameFigures& figures) {
    const auto found = RecordedRepetitions().find(name);
    if (found == RecordedRepetitions().end() || found->second.size() < 2) return figures.medianUs;
    return Median(found->second);
}

}  // namespace plate::bench
