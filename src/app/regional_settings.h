// The user's regional settings as the window's conversions use them.
#pragma once

#include "plate/conversions.h"

namespace app {

// The decimal separator of the user's number format (Qt's default locale, which follows
// LC_ALL / LC_NUMERIC / LANG): the parameter fields take floating-point texts with it, and the
// measurement writes its value with it. A separator that is not a single ASCII character is taken
// as '.', since the texts are converted byte by byte.
plate::ConversionSettings RegionalSettings();

}  // namespace app
