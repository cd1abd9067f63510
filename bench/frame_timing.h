// Per-frame times of one benchmark, and the figures that the summary reports from them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace plate::bench {

// Seconds of every timed call, kept per frame.
class FrameSamples {
  public:
    explicit FrameSamples(std::size_t frames) : samples_(frames) {}
    void add(std::size_t frame, double seconds) { samples_[frame].push_back(seconds); }
    const std::vector<std::vector<double>>& perFrame() const { return samples_; }

  private:
    std::vector<std::vector<double>> samples_;
};

// Each frame's time is the median of its calls; over the frames, their median, mean, 95th
// percentile (nearest rank) and largest, in microseconds.
struct FrameFigures {
    std::size_t frames = 0;
    std::size_t callsPerFrame = 0;
    double medianUs = 0, meanUs = 0, p95Us = 0, maxUs = 0;
};
FrameFigures FiguresOf(const FrameSamples& samples);

// The figures of every benchmark that ran, by frame set, stage and kernels; the last run of a
// benchmark (Google Benchmark's final, reported one) wins.
struct FigureKey {
    std::string frameSet, stage, kernels;
    friend bool operator<(const FigureKey& a, const FigureKey& b) {
        return std::tie(a.frameSet, a.stage, a.kernels) < std::tie(b.frameSet, b.stage, b.kernels);
    }
};
std::map<FigureKey, FrameFigures>& RecordedFigures();

// The median over the frames (FrameFigures::medianUs) of every reported repetition of a
// benchmark, by benchmark name ("stage/frame set/kernels"), in the order they ran.
std::map<std::string, std::vector<double>>& RecordedRepetitions();

// What the summary reports for a benchmark: the median over its repetitions when it had more
// than one, else the figure of its run.
double SummaryMedianUs(const std::string& name, const FrameFigures& figures);

}  // namespace plate::bench
