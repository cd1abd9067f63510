// Still pictures for the preview, read and fitted to the frame by the command line's own reader
// (plate::picture), so that one file gives one frame, bit for bit, in both front ends.
#pragma once

#include <QImage>
#include <QString>

namespace camera {

// Whether the file starts like a picture that the shared reader takes (PNG, JPEG or BMP). False
// for anything else and for a file that cannot be opened.
bool IsSharedReaderPicture(const QString& path);

// The picture as a 384 x 288 Format_RGB32 frame, exactly the frame that plate-localize makes of
// the same file. Throws plate::picture::ImageError (or std::bad_alloc) with the reason.
QImage ReadStillFrame(const QString& path);

}  // namespace camera
