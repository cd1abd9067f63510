// Copies a video sample into a QImage that outlives the sample.
#pragma once

#include <gst/gst.h>

#include <QImage>

namespace camera {

// A deep copy of a BGRx sample as a Format_RGB32 image (row padding of the buffer dropped, the
// unused fourth byte set to 0xFF as Format_RGB32 requires). A null image for a sample without
// caps or buffer, in another format, or whose buffer is too short.
QImage SampleToImage(GstSample* sample);

}  // namespace camera
