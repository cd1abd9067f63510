#include "app/window_reading.h"

#include <QTextStream>
#include <exception>

#include "app/box_labels.h"

namespace app {

namespace {

void SayOnce(const QString& message) {
    static bool said = false;
    if (std::exchange(said, true)) return;
    QTextStream(stderr) << "plate-localizer: " << message << "; the boxes are not read\n";
}

}  // namespace

const plate::localize::ReadingOptions& WindowReading() {
    static const plate::localize::ReadingOptions options = [] {
        plate::localize::ReadingOptions reading;
        reading.read = true;
        try {
            reading.model = plate::localize::ResolveModelPath(reading);
        } catch (const std::exception& error) {
            SayOnce(QString::fromUtf8(error.what()));
            reading.read = false;
        }
        return reading;
    }();
    return options;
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
    return QStringLiteral("%1 %2").arg(QString::fromStdString(plate.reading->text),
                                       NumberText(plate.reading->confidence));
}

QString BoxLabel(double score, const QString& reading) {
    if (reading.isEmpty()) return NumberText(score);
    return QStringLiteral("%1  %2").arg(NumberText(score), reading);
}

}  // namespace app
