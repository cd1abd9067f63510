// Where the preview's pictures come from: the first video device unless the command line names
// another device, a file, a network stream, a test pattern or nothing at all.
#pragma once

#include <QImage>
#include <QString>
#include <stdexcept>

namespace camera {

enum class SourceKind {
    Device,       // a video capture device, /dev/video<index>
    TestPattern,  // a moving test pattern
    ImageFile,    // a still picture (PNG, JPEG and BMP through the shared reader)
    VideoFile,    // a video, played in a loop
    Url,          // a network stream (rtsp, rtsps, http, https)
    None,         // no source: the panel shows its own face
};

struct SourceChoice {
    SourceKind kind = SourceKind::Device;
    // The device index for Device.
    int deviceIndex = 0;
    // The absolute file path for ImageFile and VideoFile, the URL for Url. A URL may carry a
    // password: print it only through DisplayText().
    QString location;
    // ImageFile: the frame that the shared reader made of the file when the choice was parsed;
    // null for a picture that GStreamer decodes, or one not read yet.
    QImage stillFrame{};

    // Without options the program watches the first video device.
    static SourceChoice Default() { return {}; }
};

// A --source text that names no usable source; what() is the message for the user.
class SourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "device:N", "test", "none", an rtsp://, rtsps://, http:// or https:// URL, or the path of an
// existing image or video file. A PNG, JPEG or BMP file (told by its first bytes) is a still
// picture and is read here, so that one that cannot be read is refused with the reason; any other
// file that Qt can read as an image is a still picture for GStreamer; anything else a video.
// Throws SourceError.
SourceChoice ParseSourceChoice(const QString& text);

// The window's side of the shared address grammar and masking (video/stream_address.h), in Qt's
// text type: nothing here finds a password on its own.

// The URL with the password of its user information replaced by "***"; other URLs unchanged.
QString RedactUrl(const QString& url);

// A text that the user gave, as a message may show it: RedactUrl for a URL, and for anything else
// (a mistyped URL such as "rtsp:/user:pw@host") every "name:secret@" with the secret masked.
QString SafeToShow(const QString& text);

// The URL's password, undecoded, or an empty text.
QString UrlPassword(const QString& url);

// A description of the source that is safe to print or log.
QString DisplayText(const SourceChoice& choice);

// A message from the media framework with the source's URL and password masked, for logging.
QString RedactSecrets(QString message, const SourceChoice& choice);

}  // namespace camera
