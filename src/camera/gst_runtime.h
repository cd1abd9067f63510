// GStreamer is initialised once per process, on first use.
#pragma once

namespace camera {

// True when GStreamer is ready; false when it could not be initialised (sources then stay empty).
bool EnsureGstreamer();

}  // namespace camera
