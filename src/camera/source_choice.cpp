/*
 * Parses the value of --source and masks passwords in texts meant for people. ParseSourceChoice
 * tries the fixed words, then the device prefix, then "://", and takes the rest as a path, so a
 * file named test has to be given as ./test. FindUserInfo locates a URL's credentials for
 * UrlPassword and RedactUrl, on which SafeToShow, DisplayText and RedactSecrets build. Refused
 * input is reported as a SourceError whose text has passed through SafeToShow.
 */
#include "camera/source_choice.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <climits>
#include <exception>

#include "camera/still_picture.h"

namespace camera {

namespace {

constexpr auto DevicePrefix = QLatin1StringView("device:");
const QStringList StreamSchemes = {"rtsp", "rtsps", "http", "https"};

// The user information of a URL (before the last '@' of the authority), as positions in the text.
struct UserInfo {
    // Both stay -1 when there is no user information; end is the position of the '@' itself.
    qsizetype begin = -1, end = -1;
};

UserInfo FindUserInfo(const QString& url) {
    const qsizetype scheme = url.indexOf(QLatin1StringView("://"));
    if (scheme < 0) return {};
    const qsizetype begin = scheme + 3;
    qsizetype authorityEnd = url.size();
    for (QChar stop : {QChar('/'), QChar('?'), QChar('#')}) {
        const qsizetype at = url.indexOf(stop, begin);
        if (at >= 0 && at < authorityEnd) authorityEnd = at;
    }
    const qsizetype at = url.lastIndexOf(QChar('@'), authorityEnd - 1);
    if (at < begin) return {};
    return {begin, at};
}

SourceChoice ParseDevice(const QString& text) {
    const QString digits = text.mid(DevicePrefix.size());
    // The pattern refuses an empty number, and a sign or leading space that toLongLong would
    // accept. Ten digits always fit a qlonglong, so 2147483648 converts correctly and is then
    // refused by the INT_MAX test.
    static const QRegularExpression AllDigits("^[0-9]{1,10}$");
    bool ok = AllDigits.match(digits).hasMatch();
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
    const std::string shown = SafeToShow(text).toStdString();
    if (!info.exists()) throw SourceError("--source " + shown + ": no such file");
    if (!info.isFile()) throw SourceError("--source " + shown + ": not a file");
    SourceChoice choice;
    // An absolute path stays valid if the working directory changes later.
    choice.location = info.absoluteFilePath();
    if (IsSharedReaderPicture(choice.location)) {
        choice.kind = SourceKind::ImageFile;
        // Any standard exception from the reader, running out of memory included, is rethrown as a
        // SourceError with the option and file in front.
        try {
            choice.stillFrame = ReadStillFrame(choice.location);
        } catch (const std::exception& error) {
            throw SourceError("--source " + shown + ": " + error.what());
        }
        return choice;
    }
    // stillFrame stays null on this route. A file that is no picture counts as a video without a
    // test of its contents, so a wrong guess shows only when it is decoded.
    choice.kind = QImageReader(choice.location).canRead() ? SourceKind::ImageFile : SourceKind::VideoFile;
    return choice;
}

}  // namespace

SourceChoice ParseSourceChoice(const QString& text) {
    if (text == QLatin1StringView("test")) return {SourceKind::TestPattern, 0, {}};
    if (text == QLatin1StringView("none")) return {SourceKind::None, 0, {}};
    if (text.startsWith(DevicePrefix)) return ParseDevice(text);
    const qsizetype scheme = text.indexOf(QLatin1StringView("://"));
    // Text that starts with "://" has no scheme and is treated as a path.
    if (scheme > 0) {
        if (!StreamSchemes.contains(text.left(scheme).toLower()))
            throw SourceError("--source " + SafeToShow(text).toStdString() +
                              ": only rtsp, rtsps, http and https URLs are supported");
        return {SourceKind::Url, 0, text};
    }
    // Tested before ParseFile so that an empty value gets its own message instead of "no such
    // file".
    if (text.isEmpty()) throw SourceError("--source needs a value");
    return ParseFile(text);
}

QString UrlPassword(const QString& url) {
    const UserInfo info = FindUserInfo(url);
    if (info.begin < 0) return {};
    const qsizetype colon = url.indexOf(QChar(':'), info.begin);
    if (colon < 0 || colon >= info.end) return {};
    return url.mid(colon + 1, info.end - colon - 1);
}

QString RedactUrl(const QString& url) {
    const UserInfo info = FindUserInfo(url);
    if (info.begin < 0) return url;
    const qsizetype colon = url.indexOf(QChar(':'), info.begin);
    if (colon < 0 || colon >= info.end) return url;
    QString redacted = url;
    // An empty password, as in "u:@h", also gains the three stars.
    redacted.replace(colon + 1, info.end - colon - 1, QLatin1StringView("***"));
    return redacted;
}

QString SafeToShow(const QString& text) {
    const QString redacted = RedactUrl(text);
    // RedactUrl returns its input unchanged when it finds no password, so a difference means the
    // masking is done. Otherwise the pattern below turns "rtsp:/user:pw@host" into
    // "rtsp:/user:***@host".
    if (redacted != text) return redacted;
    // A name, a colon, then everything up to the next '@' (a password may hold a '/'): masked even
    // where it might be part of a file name, since a message loses nothing by that.
    static const QRegularExpression Credentials(QStringLiteral("([^/:@\\s]+):[^:@\\s]*@"));
    QString shown = text;
    shown.replace(Credentials, QStringLiteral("\\1:***@"));
    return shown;
}

QString DisplayText(const SourceChoice& choice) {
    switch (choice.kind) {
        case SourceKind::Device: return QStringLiteral("device %1").arg(choice.deviceIndex);
        case SourceKind::TestPattern: return QStringLiteral("test pattern");
        case SourceKind::ImageFile: return QStringLiteral("image %1").arg(choice.location);
        case SourceKind::VideoFile: return QStringLiteral("video %1").arg(choice.location);
        case SourceKind::Url: return QStringLiteral("stream %1").arg(RedactUrl(choice.location));
        case SourceKind::None: return QStringLiteral("none");
    }
    return {};
}

QString RedactSecrets(QString message, const SourceChoice& choice) {
    if (choice.kind != SourceKind::Url) return message;
    // The whole URL goes first: masking the password before it would change the URL inside the
    // message, and this search would no longer find it.
    message.replace(choice.location, RedactUrl(choice.location));
    const QString password = UrlPassword(choice.location);
    // Replacing an empty text would insert stars between all the characters of the message.
    if (!password.isEmpty()) {
        message.replace(password, QLatin1StringView("***"));
        // The framework may report the password decoded, so "p%40ss" is also looked for as "p@ss".
        const QString decoded = QUrl::fromPercentEncoding(password.toUtf8());
        if (decoded != password) message.replace(decoded, QLatin1StringView("***"));
    }
    return message;
}

}  // namespace camera
