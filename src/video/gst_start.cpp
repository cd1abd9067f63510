#include "video/gst_start.h"

#include <gst/gst.h>

namespace plate::video {

bool GstreamerReady() {
    // A function-local static is initialised once even when threads race to it.
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) g_error_free(error);
        return ok;
    }();
    return ready;
}

}  // namespace plate::video
