// The report's calibration curve: per confidence bin, the share of its boxes that held the plate
// against the bin's mean confidence, beside the diagonal a calibrated confidence keeps to, with
// how many boxes each bin holds.
#pragma once

#include <string>
#include <vector>

#include "cli/evaluate/calibration.h"

namespace plate::cli {

// An <svg> element (SvgPlot), `title` above (escaped); a plot of empty bins says so.
std::string CalibrationPlotSvg(const std::vector<CalibrationBin>& bins, const std::string& title);

}  // namespace plate::cli
