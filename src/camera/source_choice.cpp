/*
 * Turns the text of --source into a SourceChoice and gives the texts under which a source may be
 * shown. Parsing goes from the fixed words through the device prefix and the URL schemes to a file
 * path, which is whatever is left. Refusals are thrown as SourceError, and the typed text in them
 * passes through SafeToShow first. The masking functions only convert between QString and UTF-8
 * and leave the work to plate::video.
 */
#include "camera/source_choice.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <exception>

#include "camera/still_picture.h"
#include "video/stream_address.h"
#include "video/video_file.h"

namespace camera {

namespace {

constexpr auto DevicePrefix = QLatin1StringView("device:");
const QStringList StreamSchemes = {"rtsp", "rtsps", "http", "https"};

std::string Utf8(const QString& text) { return text.toStdString(); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

SourceChoice ParseDevice(const QString& text) {
    const QString digits = text.mid(DevicePrefix.size());
    static const QRegularExpression AllDigits("^[0-9]{1,10}$");
    bool ok = AllDigits.match(digits).hasMatch();
    // Ten digits at most fit a qlonglong, so the range can be tested before the value is narrowed
    // to int: "device:2147483648" passes the pattern and is refused by the INT_MAX test.
    const qlonglong index = ok ? digits.toLongLong(&ok) : -1;
    if (!ok || index > INT_MAX)
        throw SourceError("--source " + SafeToShow(text).toStdString() +
                          ": a device is device:N with N = 0, 1, 2, ...");
    SourceChoice choice;
    choice.kind = SourceKind::Device;
    choice.deviceIndex = static_cast<int>(index);
    return choice;
}

SourceChoice ParseFile(const QString& text) {
    const QFileInfo info(text);
    // Masked even though it should be a path: a mistyped URL without "://" also ends up here,
    // possibly with a password in it.
    const std::string shown = SafeToShow(text).toStdString();
    if (!info.exists()) throw SourceError("--source " + shown + ": no such file");
    if (!info.isFile()) throw SourceError("--source " + shown + ": not a file");
    if (info.size() == 0) throw SourceError("--source " + shown + ": empty file");
    SourceChoice choice;
    choice.location = info.absoluteFilePath();
    if (IsSharedReaderPicture(choice.location)) {
        choice.kind = SourceKind::ImageFile;
        // The reader's own exceptions become SourceError here, so that the caller gets the reason
        // together with the masked --source text.
        try {
            choice.stillFrame = ReadStillFrame(choice.location);
        } catch (const std::exception& error) {
            throw SourceError("--source " + shown + ": " + error.what());
        }
        return choice;
    }
    // Reached only when the first bytes are not those of a PNG, JPEG or BMP. stillFrame stays
    // null, which marks the picture as one for GStreamer to decode.
    if (QImageReader(choice.location).canRead()) {
        choice.kind = SourceKind::ImageFile;
        return choice;
    }
    // Told by its content as the command line tells it; anything else would only leave the
    // panel's grey face without a word.
    if (!plate::video::IsVideoFile(QFile::encodeName(choice.location).toStdString()))
        throw SourceError("--source " + shown +
                          ": neither a picture (PNG, JPEG, BMP) nor a video that GStreamer "
                          "recognises");
    choice.kind = SourceKind::VideoFile;
    return choice;
}

}  // namespace

SourceChoice ParseSourceChoice(const QString& text) {
    if (text == QLatin1StringView("test")) return {SourceKind::TestPattern, 0, {}};
    if (text == QLatin1StringView("none")) return {SourceKind::None, 0, {}};
    if (text.startsWith(DevicePrefix)) return ParseDevice(text);
    // Above 0 means that at least one character precedes "://". A text that starts with "://" has
    // no scheme and goes on to be tried as a file path.
    const qsizetype scheme = text.indexOf(QLatin1StringView("://"));
    if (scheme > 0) {
        if (!StreamSchemes.contains(text.left(scheme).toLower()))
            throw SourceError("--source " + SafeToShow(text).toStdString() +
                              ": only rtsp, rtsps, http and https URLs are supported");
        return {SourceKind::Url, 0, text};
    }
    // An empty text would otherwise reach ParseFile and be reported as a missing file with no
    // name.
    if (text.isEmpty()) throw SourceError("--source needs a value");
    return ParseFile(text);
}

// An address without a password and one with an empty password give the same empty text.
QString UrlPassword(const QString& url) {
    return FromUtf8(plate::video::AddressPassword(Utf8(url)).value_or(std::string()));
}

QString RedactUrl(const QString& url) { return FromUtf8(plate::video::RedactAddress(Utf8(url))); }

QString SafeToShow(const QString& text) {
    return FromUtf8(plate::video::RedactTypedText(Utf8(text)));
}

QString DisplayText(const SourceChoice& choice) {
    switch (choice.kind) {
        case SourceKind::Device:
            return QStringLiteral("device %1").arg(choice.deviceIndex);
        case SourceKind::TestPattern:
            return QStringLiteral("test pattern");
        case SourceKind::ImageFile:
            return QStringLiteral("image %1").arg(choice.location);
        case SourceKind::VideoFile:
            return QStringLiteral("video %1").arg(choice.location);
        case SourceKind::Url:
            return QStringLiteral("stream %1").arg(RedactUrl(choice.location));
        case SourceKind::None:
            return QStringLiteral("none");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new SourceKind has no case above.
    return {};
}

QString RedactSecrets(QString message, const SourceChoice& choice) {
    if (choice.kind != SourceKind::Url) return message;
    return FromUtf8(plate::video::RedactSecrets(Utf8(message), Utf8(choice.location)));
}

}  // namespace camera
