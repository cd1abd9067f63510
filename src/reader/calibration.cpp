/*
 * Maps a path probability to a confidence and reads the fitted pair that shapes the mapping.
 * Loading derives the file's path from the model's and parses it if it exists; otherwise the
 * Calibration stays unfitted, and confidenceOf returns p itself, capped at 1.
 */
#include "reader/calibration.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "reader/text_file.h"

namespace plate::reader {

double Calibration::confidenceOf(double p) const {
    // Caught before the logarithm: ln(0) is minus infinity, which a negative a would turn into
    // confidence 1.
    if (p <= 0) return 0;
    if (!platt) return std::min(p, 1.0);
    // With a = 1 and b = 0, p = 0.5 gives 1 / (1 + 2) = 0.33, so a default Platt differs from
    // having no fit.
    return 1 / (1 + std::exp(-(platt->a * std::log(p) + platt->b)));
}

std::filesystem::path CalibrationPathOf(const std::filesystem::path& model) {
    std::filesystem::path path = model;
    return path.replace_extension(".calibration");
}

Calibration ParseCalibration(std::string_view text, std::string_view source) {
    Calibration calibration;
    ForEachContentLine(text, [&](int number, std::string_view content) {
        const auto fail = [&](const std::string& what) {
            throw std::runtime_error(std::string(source) + ":" + std::to_string(number) + ": " +
                                     what);
        };
        if (calibration.platt) fail("a second calibration line; the file holds one");
        std::istringstream words{std::string(content)};
        std::string kind, rest;
        Calibration::Platt platt;
        if (!(words >> kind) || kind != "platt")
            fail("expected \"platt A B\", found \"" + std::string(content) + "\"");
        // Reading into rest has to fail, so that "platt 1 2 3" is rejected and not cut to two
        // numbers.
        if (!(words >> platt.a >> platt.b) || (words >> rest) || !std::isfinite(platt.a) ||
            !std::isfinite(platt.b))
            fail("expected two numbers after \"platt\", found \"" + std::string(content) + "\"");
        calibration.platt = platt;
    });
    if (!calibration.platt)
        throw std::runtime_error(std::string(source) + ": no \"platt A B\" line");
    return calibration;
}

Calibration LoadCalibrationOf(const std::filesystem::path& model) {
    const std::filesystem::path path = CalibrationPathOf(model);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return {};
    return ParseCalibration(ReadTextFile(path), path.string());
}

}  // namespace plate::reader
