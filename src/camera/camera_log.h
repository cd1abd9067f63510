// The camera's logging category, "plate.camera". Only warnings are on by default; a missing or
// failing source is logged at info level (QT_LOGGING_RULES="plate.camera.info=true").
#pragma once

#include <QLoggingCategory>

namespace camera {
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
}
