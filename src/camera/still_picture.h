// Still pictures for the preview, read and fitted to the frame by the command line's own reader
// (plate::picture), so that one file gives one frame, bit for bit, in both front ends.
#pragma once

#include <QImage>
#include <QString>

#include "video/full_frame.h"

namespace camera {

// Whether the file starts like a picture that the shared reader takes (PNG, JPEG or BMP). False
// for anything else and for a file that cannot be opened.
bool IsSharedReaderPicture(const QString& path);

// The picture as a 384 x 288 Format_RGB32 frame, exactly the frame that plate-localize makes of
// the same file. Throws plate::picture::ImageError (or std::bad_alloc) with the reason.
QImage ReadStillFrame(const QString& path);

// The picture at its own size, reduced to at most 1920 x 1080 by area averaging with the aspect
// kept (video/full_frame.h), as a Format_RGB32 image: the full-size frame that goes with
// ReadStillFrame's. Throws as ReadStillFrame does.
QImage ReadFullStillFrame(const QString& path);

// A frame at full size (four bytes a pixel, BGRx) as a Format_RGB32 image of its own.
QImage FullFrameImage(const plate::video::FullFrame& frame);

}  // namespace camera
