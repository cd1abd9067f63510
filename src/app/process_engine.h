// The program's one localization engine: its WorkPlane and GrayPlane live as long as the process.
#pragma once

#include "plate/localization_run.h"

namespace app {

plate::LocalizationEngine& ProcessEngine();

}  // namespace app
