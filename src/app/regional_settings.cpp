/*
 * Reads Qt's default locale anew on each call, so a change of that locale takes effect at the next
 * conversion.
 */
#include "app/regional_settings.h"

#include <QLocale>

namespace app {

plate::ConversionSettings RegionalSettings() {
    plate::ConversionSettings settings;
    const QString separator = QLocale().decimalPoint();
    if (separator.size() == 1 && separator[0].unicode() > u' ' && separator[0].unicode() < 0x7F)
        settings.decimalSeparator = static_cast<char>(separator[0].unicode());
    return settings;
}

}  // namespace app
