/*
 * Turns the arguments into a CommandLine and supplies the texts printed around it.
 * ParseCommandLine reads from left to right and returns at the first help, version or error it
 * meets, so later arguments are not looked at; the model and region are loaded only once the whole
 * line has been read. AsksForHelp, AsksForVersion and MissingDisplay scan the raw arguments on
 * their own and need no parsed result.
 */
#include "app/command_line.h"

#include <exception>

#include "app/localizer_choice.h"
#include "app/window_reading.h"

namespace app {

namespace {

constexpr auto SourceOption = QLatin1StringView("--source");
constexpr auto LiveOption = QLatin1StringView("--live");
constexpr auto ModelOption = QLatin1StringView("--model");
constexpr auto RegionOption = QLatin1StringView("--region");

// Serves both the refusal of a wrong --live key and the help text, so a localizer added to
// LiveLocalizers() appears in both.
QString LocalizerKeys() {
    QStringList keys;
    for (const LocalizerOption& option : LiveLocalizers()) keys << option.key;
    return keys.join(QLatin1StringView(", "));
}

bool IsHelp(const QString& argument) {
    return argument == QLatin1StringView("-h") || argument == QLatin1StringView("--help");
}

bool IsVersion(const QString& argument) { return argument == QLatin1StringView("--version"); }

// Looks at each argument by itself, so a help flag standing where an option's value belongs counts
// as well. ParseCommandLine, in contrast, takes that argument as the value.
bool AnyBeforeEnd(const QStringList& arguments, bool (*matches)(const QString&)) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1StringView("--")) break;
        if (matches(argument)) return true;
    }
    return false;
}

// The value of Qt's own option `name` (-platform VALUE, -platform=VALUE), or an empty text.
QString QtOptionValue(const QStringList& arguments, QLatin1StringView name) {
    // Each match overwrites the one before, so the last occurrence on the line wins.
    QString value;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // One or two dashes are accepted. In "-platform=xcb" the spelling has 9 characters, so
        // mid(10) gives "xcb". A bare "-platform" at the very end has no value and changes
        // nothing.
        for (const QString& spelling : {QString(name), QStringLiteral("-") + name})
            if (argument == spelling && i + 1 < arguments.size())
                value = arguments[i + 1];
            else if (argument.startsWith(spelling + u'='))
                value = argument.mid(spelling.size() + 1);
    }
    return value;
}

CommandLine Refused(QString error) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = std::move(error);
    return line;
}

}  // namespace

bool AsksForHelp(const QStringList& arguments) { return AnyBeforeEnd(arguments, IsHelp); }

bool AsksForVersion(const QStringList& arguments) { return AnyBeforeEnd(arguments, IsVersion); }

QString VersionText() {
    // qVersion() gives the version of the Qt library loaded at run time, which can differ from the
    // one the program was built with.
    return QStringLiteral("plate-localizer %1 (Qt %2)\n")
        .arg(QStringLiteral(PLATE_APP_VERSION), QString::fromLatin1(qVersion()));
}

QString HelpHint() { return QStringLiteral("Try 'plate-localizer --help' for the options.\n"); }

QString MissingDisplay(const QStringList& arguments,
                       const std::function<QString(const char*)>& environment) {
    // The argument takes precedence; the variable is read only when the argument gives no value.
    QString platform = QtOptionValue(arguments, QLatin1StringView("-platform"));
    if (platform.isEmpty()) platform = environment("QT_QPA_PLATFORM");
    // "xcb:wayland" and the like name fallbacks; the first is the one tried first.
    const QString first = platform.section(u';', 0, 0).section(u':', 0, 0).trimmed();
    // An X server can be named by -display instead of the variable, so either one counts as an X11
    // session.
    const bool x11 = !environment("DISPLAY").isEmpty() ||
                     !QtOptionValue(arguments, QLatin1StringView("-display")).isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    const QString why = QStringLiteral(
        "plate-localizer: no display to open the window on (%1); start it from a desktop "
        "session or on a virtual screen (xvfb-run), or see scripts/run.sh");
    // With no platform named, either kind of session will do, so only the lack of both is
    // reported.
    if (first.isEmpty() && !x11 && !wayland)
        return why.arg(QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set"));
    // A named platform needs its own kind of session: "xcb" without DISPLAY is reported even when
    // WAYLAND_DISPLAY is set.
    if (first == QLatin1StringView("xcb") && !x11)
        return why.arg(QStringLiteral("DISPLAY is not set"));
    // The prefix test also covers variants such as "wayland-egl".
    if (first.startsWith(QLatin1StringView("wayland")) && !wayland)
        return why.arg(QStringLiteral("WAYLAND_DISPLAY is not set"));
    return {};  // a display, or a platform that needs none (offscreen, vnc, ...)
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    // Kept aside until the loop ends, so when an option is repeated only its last value is loaded.
    // A repeated --source or --live also ends with the last value, but each one is checked as it
    // is met, so a bad earlier one still refuses the line.
    std::optional<QString> model, region;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (IsHelp(argument)) {
            line.action = CommandLine::Action::ShowHelp;
            return line;
        }
        if (IsVersion(argument)) {
            line.action = CommandLine::Action::ShowVersion;
            return line;
        }
        // The bare form takes no following argument: in "--live NAME" the NAME is read as an
        // argument of its own and refused as unknown. The first entry of LiveLocalizers() is the
        // default, so that list must not be empty.
        if (argument == LiveOption) {
            line.liveLocalizer = LiveLocalizers().front().key;
            continue;
        }
        if (argument.startsWith(LiveOption + u'=')) {
            const QString key = argument.mid(LiveOption.size() + 1);
            if (!FindLiveLocalizer(key))
                return Refused(QStringLiteral("%1: no such localizer (one of: %2)")
                                   .arg(camera::SafeToShow(argument), LocalizerKeys()));
            line.liveLocalizer = key;
            continue;
        }
        // --source, --model and --region take their value as the next argument or after '='.
        QLatin1StringView option;
        // The option must be followed by '=' or by nothing, so "--models" does not pass for
        // --model. When none matches, option stays empty.
        for (QLatin1StringView known : {SourceOption, ModelOption, RegionOption})
            if (argument == known || argument.startsWith(known + u'=')) option = known;
        // A URL typed without --source ends up here, so the argument goes through SafeToShow
        // before it is put in the message.
        if (option.isEmpty())
            return Refused(
                QStringLiteral("unknown argument: %1").arg(camera::SafeToShow(argument)));
        QString value;
        // The separate form consumes the next argument whatever it looks like, and ++i keeps the
        // loop from reading it again. The other form cuts at the first '=' only: "--model=a=b"
        // gives "a=b".
        if (argument == option) {
            if (i + 1 >= arguments.size())
                return Refused(option + QStringLiteral(" needs a value"));
            value = arguments[++i];
        } else {
            value = argument.mid(option.size() + 1);
        }
        if (option == ModelOption) {
            // An empty text is what CheckedModel receives when --model is absent, so an empty
            // value given by the user is refused here instead of passing for the default.
            if (value.isEmpty()) return Refused(QStringLiteral("--model needs a path"));
            model = value;
            continue;
        }
        if (option == RegionOption) {
            if (value.isEmpty())
                return Refused(QStringLiteral("--region needs a region name or a region file"));
            region = value;
            continue;
        }
        // An empty value is not refused here as for the other two options; ParseSourceChoice
        // decides what is acceptable. Only its SourceError becomes a refusal.
        try {
            line.source = camera::ParseSourceChoice(value);
        } catch (const camera::SourceError& error) {
            return Refused(QString::fromUtf8(error.what()));
        }
    }
    // Either option alone is enough to fill line.reading, and the model is then loaded even if
    // only --region was given. Without both, the field stays empty.
    if (model || region) {
        // Loaded now, so that a model or region that cannot be loaded stops the program at once
        // rather than leaving every box unread.
        plate::localize::ReadingOptions reading;
        reading.read = true;
        try {
            reading.model = CheckedModel(model.value_or(QString()));
        } catch (const std::exception& error) {
            return Refused(QString::fromUtf8(error.what()));
        }
        reading.region = region.value_or(QString()).toStdString();
        try {
            // The region is checked together with the model, so reading.model must be settled
            // first.
            CheckRegion(reading.region, reading.model);
        } catch (const std::exception& error) {
            return Refused(
                QStringLiteral("--region=%1: %2").arg(*region, QString::fromUtf8(error.what())));
        }
        line.reading = std::move(reading);
    }
    return line;
}

// The neighbouring literals join into one text, and an output line ends only at "\n", not where a
// literal ends. The localizer keys replace %1, so no other percent sign followed by a digit may
// appear in the text. The option names, the exit status 2 (ExitUsage) and the menu names are
// written out by hand and must be changed here too when they change elsewhere.
QString UsageText() {
    return QStringLiteral(
               "Usage: plate-localizer [--source SOURCE] [--live[=LOCALIZER]] [--model FILE]\n"
               "                       [--region NAME]\n"
               "\n"
               "Opens the licence-plate localizer. The panel at the top left shows the live "
               "picture;\n"
               "the menu command \"車牌局部化\" (Ctrl+L) localizes the plate in the frame it "
               "shows, and\n"
               "\"(*).Bmp\" (Ctrl+S) saves the frame and the result as 原始.bmp and 運算.bmp in "
               "the\n"
               "current folder. A right click on the panel opens its menu: \"即時局部化\"\n"
               "(Ctrl+Shift+L) localizes every frame the panel shows and draws the boxes over it,\n"
               "and \"局部化方法\" chooses the localizer.\n"
               "\n"
               "Options:\n"
               "  --source SOURCE  where the live picture comes from (default: device:0):\n"
               "                     device:N             video device N (/dev/videoN)\n"
               "                     test                 a moving test pattern\n"
               "                     none                 no picture: the panel shows its own "
               "face\n"
               "                     PATH                 an image file (a still picture) or a "
               "video\n"
               "                                          file (played in a loop); write ./test "
               "for\n"
               "                                          a file named test\n"
               "                     rtsp://... rtsps://... http://... https://...\n"
               "                                          a network stream; a password in the URL "
               "is\n"
               "                                          never printed or shown\n"
               "                   A picture is stretched to 384 x 288, read by the same code as\n"
               "                   plate-localize (PNG, JPEG, BMP), so both give the same frame.\n"
               "                   A file that does not exist, an empty file, a picture that "
               "cannot be\n"
               "                   read and a file that is neither a picture nor a video stop the\n"
               "                   program with a message (exit status 2). A camera that is\n"
               "                   missing or fails, a video that does not play and a stream that\n"
               "                   fails leave the panel showing its own grey face, without a "
               "message.\n"
               "  --live[=LOCALIZER]\n"
               "                   start with live localization on; LOCALIZER is one of: %1\n"
               "                   (default: the first)\n"
               "  --model FILE     the plate reader's ONNX model for the boxes' readings "
               "(default:\n"
               "                   models/reader.onnx beside the program, or the source tree's)\n"
               "  --region NAME    the region whose plate formats settle look-alike characters in\n"
               "                   the readings (us, eu, br: regions/NAME.txt beside the model), "
               "or\n"
               "                   a region file; default none; the menu \"地區格式\" changes it.\n"
               "                   A model or region that cannot be loaded stops the program with\n"
               "                   a message (exit status 2).\n"
               "  --version        print the program's version\n"
               "  -h, --help       print this text\n")
        .arg(LocalizerKeys());
}

}  // namespace app
