/*
 * Runs GStreamer's initialisation under a once flag, so threads that arrive together wait for the
 * single attempt and later callers get its stored result, a failure included.
 */
#include "camera/gst_runtime.h"

#include <gst/gst.h>

#include <mutex>

#include "camera/camera_log.h"

namespace camera {

bool EnsureGstreamer() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            qCInfo(lcCamera) << "GStreamer unavailable:" << error->message;
            g_error_free(error);
        }
    });
    return ready;
}

}  // namespace camera
