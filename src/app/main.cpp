// plate-localizer: the desktop program. Opens the main window on the chosen picture source and
// handles its events until it is closed.
#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/error_box.h"
#include "app/live_localization.h"
#include "app/localizer_choice.h"
#include "app/screen_fit.h"
#include "app/window_reading.h"
#include "finder/plate_finder.h"

namespace {

QStringList ArgumentsAfterProgram(const QStringList& all) { return all.mid(1); }

QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString Environment(const char* name) { return qEnvironmentVariable(name); }

// While the application connects to its display, Qt's messages wait here: a display that cannot
// be opened ends in Qt's fatal error, which becomes one line and exit status 2 instead of an
// abort after a screenful; once connected, the waiting messages go out as usual.
QStringList* startupMessages = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        // The platform's own words ("could not connect to display :1") say more than Qt's
        // closing advice.
        QString reason = message.section(u'\n', 0, 0).trimmed();
        if (startupMessages)
            for (const QString& held : *startupMessages)
                if (held.contains(QLatin1StringView("display"))) reason = held.trimmed();
        QTextStream(stderr) << "plate-localizer: no display to open the window on (" << reason
                            << ")\n";
        std::fflush(stderr);
        std::_Exit(app::ExitUsage);
    }
    if (startupMessages) startupMessages->push_back(message);
}

}  // namespace

int main(int argc, char** argv) {
    // Help and the version need no display, so they are answered before Qt connects to one.
    const QStringList raw = RawArguments(argc, argv);
    if (app::AsksForHelp(raw)) {
        QTextStream(stdout) << app::UsageText();
        return app::ExitSuccess;
    }
    if (app::AsksForVersion(raw)) {
        QTextStream(stdout) << app::VersionText();
        return app::ExitSuccess;
    }
    if (const QString missing = app::MissingDisplay(raw, Environment); !missing.isEmpty()) {
        QTextStream(stderr) << missing << "\n";
        return app::ExitUsage;
    }
    // The finder runs on the calling thread, as in the command line: live runs have a thread of
    // their own, and OpenCV's pool spinning around every call of a frame costs more than it gains.
    plate::finder::KeepToCallingThread();

    QStringList held;
    startupMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartupMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    startupMessages = nullptr;
    for (const QString& message : held) QTextStream(stderr) << message << "\n";
    QApplication::setApplicationName(QStringLiteral("plate-localizer"));

    const app::CommandLine line =
        app::ParseCommandLine(ArgumentsAfterProgram(application.arguments()));
    if (line.action == app::CommandLine::Action::ShowHelp) {
        QTextStream(stdout) << app::UsageText();
        return app::ExitSuccess;
    }
    if (line.action == app::CommandLine::Action::ShowVersion) {
        QTextStream(stdout) << app::VersionText();
        return app::ExitSuccess;
    }
    if (line.action == app::CommandLine::Action::Refuse) {
        QTextStream(stderr) << "plate-localizer: " << line.error << "\n" << app::HelpHint();
        return app::ExitUsage;
    }

    // As an unhandled error at start-up is shown like any other and the program then ends
    // normally, main returns 0 whatever happens once the window is asked for.
    if (line.reading) app::SetWindowReading(*line.reading);
    app::RunHandler([&] {
        TForm1 form(line.source);
        if (!line.liveLocalizer.isEmpty() && form.Live())
            form.Live()->start(*app::FindLiveLocalizer(line.liveLocalizer));
        app::KeepOnScreen(form);
        form.show();
        QApplication::exec();
    });
    return app::ExitSuccess;
}
