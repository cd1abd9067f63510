/*
 * Defines the category object that the header declares for its users.
 */
#include "camera/camera_log.h"

namespace camera {
Q_LOGGING_CATEGORY(lcCamera, "plate.camera", QtWarningMsg)
}
