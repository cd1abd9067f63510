// plate-localizer: the desktop program. Opens the main window on the chosen picture source and
// handles its events until it is closed.
#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/error_box.h"
#include "app/live_localization.h"
#include "app/localizer_choice.h"
#include "app/screen_fit.h"

namespace {

QStringList ArgumentsAfterProgram(const QStringList& all) { return all.mid(1); }

QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // Help needs no display, so it is answered before Qt connects to one.
    if (app::AsksForHelp(RawArguments(argc, argv))) {
        QTextStream(stdout) << app::UsageText();
        return app::ExitSuccess;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plate-localizer"));

    const app::CommandLine line = app::ParseCommandLine(ArgumentsAfterProgram(application.arguments()));
    if (line.action == app::CommandLine::Action::ShowHelp) {
        QTextStream(stdout) << app::UsageText();
        return app::ExitSuccess;
    }
    if (line.action == app::CommandLine::Action::Refuse) {
        QTextStream(stderr) << "plate-localizer: " << line.error << "\n\n" << app::UsageText();
        return app::ExitUsage;
    }

    // As an unhandled error at start-up is shown like any other and the program then ends
    // normally, main returns 0 whatever happens once the window is asked for.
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
