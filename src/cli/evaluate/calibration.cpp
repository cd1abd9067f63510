/*
 * Sorts box confidences into equal bins and writes the bins as JSON. EmptyCalibration lays out the
 * ranges, AddToCalibration adds one box at a time as counts and a running sum, and the means and
 * rates are worked out from those only when asked for.
 */
#include "cli/evaluate/calibration.h"

#include <algorithm>
#include <cstdio>

namespace plate::cli {

namespace {

std::string Number(const std::optional<double>& value, const char* format) {
    if (!value) return "null";
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

}  // namespace

std::optional<double> CalibrationBin::meanConfidence() const {
    if (boxes == 0) return std::nullopt;
    return confidenceSum / boxes;
}

std::optional<double> CalibrationBin::hitRate() const {
    if (boxes == 0) return std::nullopt;
    return double(hits) / boxes;
}

std::vector<CalibrationBin> EmptyCalibration() {
    std::vector<CalibrationBin> bins(CalibrationBins);
    for (int b = 0; b < CalibrationBins; ++b) {
        // Each edge is divided out afresh rather than summed up, so one bin's high equals the next
        // one's low exactly.
        bins[b].low = double(b) / CalibrationBins;
        bins[b].high = double(b + 1) / CalibrationBins;
    }
    return bins;
}

void AddToCalibration(std::vector<CalibrationBin>& bins, double confidence, bool hit) {
    if (bins.empty()) return;
    // NaN goes to the first bin, as the confidence functions give their lowest value for it.
    const int last = int(bins.size()) - 1;
    // With ten bins 0.37 gives int(3.7), bin 3; 1.0 gives 10, which min brings back to bin 9.
    const int b = confidence >= 0 ? std::min(last, int(confidence * double(bins.size()))) : 0;
    ++bins[b].boxes;
    bins[b].hits += hit;
    // Clamped to 0..1 like the bin choice, so that an outlying value or a NaN cannot spoil the
    // bin's mean.
    bins[b].confidenceSum += confidence >= 0 ? std::min(confidence, 1.0) : 0.0;
}

std::string CalibrationJson(const std::vector<CalibrationBin>& bins) {
    std::string json = "[";
    for (const CalibrationBin& bin : bins)
        json += std::string(json.size() > 1 ? "," : "") + "{\"from\":" + Number(bin.low, "%.1f") +
                ",\"to\":" + Number(bin.high, "%.1f") + ",\"boxes\":" + std::to_string(bin.boxes) +
                ",\"hits\":" + std::to_string(bin.hits) +
                ",\"mean_confidence\":" + Number(bin.meanConfidence(), "%.4f") +
                ",\"hit_rate\":" + Number(bin.hitRate(), "%.4f") + "}";
    return json + "]";
}

}  // namespace plate::cli
