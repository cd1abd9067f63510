// How well the boxes' confidences match what they hold: the boxes binned by confidence, each
// bin's observed share of boxes holding the plate against its mean confidence. A calibrated
// confidence keeps the two close (the diagonal of the report's calibration curve).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plate::cli {

// Confidences fall in CalibrationBins equal bins of 0..1: [0, 0.1), [0.1, 0.2), ..., [0.9, 1].
inline constexpr int CalibrationBins = 10;

struct CalibrationBin {
    double low = 0, high = 0;  // the bin's confidences, [low, high); the last one holds 1 too
    int boxes = 0;             // boxes of that confidence
    int hits = 0;              // ... holding the plate's centre
    double confidenceSum = 0;

    // None for an empty bin.
    std::optional<double> meanConfidence() const;
    std::optional<double> hitRate() const;
};

// CalibrationBins empty bins.
std::vector<CalibrationBin> EmptyCalibration();
// Counts one box in its bin (a confidence outside 0..1 in the end bin it is nearest).
void AddToCalibration(std::vector<CalibrationBin>& bins, double confidence, bool hit);

// [{"from":0.0,"to":0.1,"boxes":N,"hits":N,"mean_confidence":C,"hit_rate":R},...], the last two
// null for an empty bin.
std::string CalibrationJson(const std::vector<CalibrationBin>& bins);

}  // namespace plate::cli
