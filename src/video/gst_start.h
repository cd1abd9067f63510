// GStreamer's start-up, once per process, for every part of the program that uses it.
#pragma once

namespace plate::video {

// Initialises GStreamer on first use; false when it cannot be (no plugins can be loaded), and
// then for good.
bool GstreamerReady();

}  // namespace plate::video
