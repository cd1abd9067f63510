// Turning a reading's path probability into a confidence that means what it says: Platt scaling
// fitted on readings of a validation split, kept in a one-line file beside the model.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace plate::reader {

struct Calibration {
    // confidence = 1 / (1 + exp(-(a * ln(p) + b))); without a fit the confidence is p itself.
    struct Platt {
        double a = 1, b = 0;
    };
    std::optional<Platt> platt;

    // The confidence of a reading whose path probability is p (0..1); 0 for p = 0.
    double confidenceOf(double p) const;
};

// The model's calibration file: its path with the extension ".calibration"
// (models/reader.onnx -> models/reader.calibration).
std::filesystem::path CalibrationPathOf(const std::filesystem::path& model);

// The text of a calibration file: '#' starts a comment; one line "platt A B". Throws
// std::runtime_error naming `source`, the line and what is wrong.
Calibration ParseCalibration(std::string_view text, std::string_view source);

// The calibration file of `model` when there is one, else no calibration. Throws as
// ParseCalibration, or when the file exists but cannot be read.
Calibration LoadCalibrationOf(const std::filesystem::path& model);

}  // namespace plate::reader
