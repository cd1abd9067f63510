/*
 * Holds the one set of reading options that the window gives its localizers, checks models and
 * regions, and words the readings for labels. The options start unset and are filled by a setter
 * or, on the first query, by a search for the default model. A failure in that search or in
 * setReading is reported and localization goes on unread, whereas the check functions throw and
 * leave the stored options untouched.
 */
#include "app/window_reading.h"

#include <QTextStream>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/box_labels.h"
#include "localize/plate_reading.h"
#include "reader/region_formats.h"

namespace app {

namespace {

void SayOnce(const QString& message) {
    static bool said = false;
    // The flag is shared by all callers: the first message is written and later ones are dropped,
    // whatever they say.
    if (std::exchange(said, true)) return;
    QTextStream(stderr) << "plate-localizer: " << message << "; the boxes are not read\n";
}

// Reading with the default model when there is one, without a region.
plate::localize::ReadingOptions DefaultReading() {
    plate::localize::ReadingOptions reading;
    reading.read = true;
    try {
        reading.model = plate::localize::ResolveModelPath(reading);
    } catch (const std::exception& error) {
        SayOnce(QString::fromUtf8(error.what()));
        reading.read = false;
    }
    return reading;
}

// GUI thread only; made on first use, so that a window started without --model or --region
// looks for the default model only when it first reads.
std::optional<plate::localize::ReadingOptions>& Current() {
    static std::optional<plate::localize::ReadingOptions> current;
    return current;
}

}  // namespace

const plate::localize::ReadingOptions& WindowReading() {
    // A failed search is stored too, with reading off, so later calls do not repeat it.
    if (!Current()) Current() = DefaultReading();
    return *Current();
}

std::filesystem::path CheckedModel(const QString& model) {
    plate::localize::ReadingOptions reading;
    reading.read = true;
    reading.model = model.toStdString();
    try {
        reading.model = plate::localize::ResolveModelPath(reading);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "; give the model with --model=FILE");
    }
    // Loaded as every localizer will load it.
    const plate::localize::PlateReading loaded(reading);
    // The resolved path is returned, not the given text; the loaded model itself is discarded, as
    // loading only served to raise its errors.
    return reading.model;
}

void CheckRegion(const std::string& region, const std::filesystem::path& model) {
    if (region.empty()) return;
    plate::reader::LoadRegionFormats(plate::reader::FindRegionFile(region, model));
}

void SetWindowReading(const plate::localize::ReadingOptions& options) { Current() = options; }

void SetWindowRegion(const std::string& region) {
    // Changing a copy keeps the model and the read flag; if nothing was set yet, this call also
    // runs the default search.
    plate::localize::ReadingOptions reading = WindowReading();
    reading.region = region;
    Current() = std::move(reading);
}

void ReadAsTheWindowDoes(plate::localize::Localizer& localizer) {
    if (!WindowReading().read) return;
    try {
        localizer.setReading(WindowReading());
    } catch (const std::exception& error) {
        SayOnce(QString::fromUtf8(error.what()));
    }
}

QString ReadingText(const plate::localize::Plate& plate) {
    if (!plate.reading || plate.reading->text.empty()) return {};
    // Both values go in with one arg call, so a percent sign in the reading is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2").arg(QString::fromStdString(plate.reading->text),
                                       NumberText(plate.reading->confidence));
}

QString BoxLabel(double score, const QString& reading) {
    if (reading.isEmpty()) return NumberText(score);
    return QStringLiteral("%1  %2").arg(NumberText(score), reading);
}

}  // namespace app
