#include "app/command_line.h"

namespace app {

namespace {

constexpr auto SourceOption = QLatin1StringView("--source");

bool IsHelp(const QString& argument) {
    return argument == QLatin1StringView("-h") || argument == QLatin1StringView("--help");
}

CommandLine Refused(QString error) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = std::move(error);
    return line;
}

}  // namespace

bool AsksForHelp(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1StringView("--")) break;
        if (IsHelp(argument)) return true;
    }
    return false;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (IsHelp(argument)) {
            line.action = CommandLine::Action::ShowHelp;
            return line;
        }
        QString value;
        if (argument == SourceOption) {
            if (i + 1 >= arguments.size()) return Refused(QStringLiteral("--source needs a value"));
            value = arguments[++i];
        } else if (argument.startsWith(SourceOption + u'=')) {
            value = argument.mid(SourceOption.size() + 1);
        } else {
            return Refused(QStringLiteral("unknown argument: %1")
                               .arg(camera::SafeToShow(argument)));
        }
        try {
            line.source = camera::ParseSourceChoice(value);
        } catch (const camera::SourceError& error) {
            return Refused(QString::fromUtf8(error.what()));
        }
    }
    return line;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: plate-localizer [--source SOURCE]\n"
        "\n"
        "Opens the licence-plate localizer. The panel at the top left shows the live picture;\n"
        "the menu command \"車牌局部化\" (Ctrl+L) localizes the plate in the frame it shows, and\n"
        "\"(*).Bmp\" (Ctrl+S) saves the frame and the result as 原始.bmp and 運算.bmp in the\n"
        "current folder.\n"
        "\n"
        "Options:\n"
        "  --source SOURCE  where the live picture comes from (default: device:0):\n"
        "                     device:N             video device N (/dev/videoN)\n"
        "                     test                 a moving test pattern\n"
        "                     none                 no picture: the panel shows its own face\n"
        "                     PATH                 an image file (a still picture) or a video\n"
        "                                          file (played in a loop); write ./test for\n"
        "                                          a file named test\n"
        "                     rtsp://... rtsps://... http://... https://...\n"
        "                                          a network stream; a password in the URL is\n"
        "                                          never printed or shown\n"
        "                   A picture is stretched to 384 x 288. A source that is missing or\n"
        "                   fails leaves the panel showing its own face, without a message.\n"
        "  -h, --help       print this text\n");
}

}  // namespace app
