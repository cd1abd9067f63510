// The program's command line. Without options the preview watches the first video device.
#pragma once

#include <QString>
#include <QStringList>

#include "camera/source_choice.h"

namespace app {

struct CommandLine {
    enum class Action {
        Run,       // open the window on `source`
        ShowHelp,  // print UsageText() and stop
        Refuse,    // print `error` and UsageText() and stop
    };
    Action action = Action::Run;
    camera::SourceChoice source = camera::SourceChoice::Default();
    // Live localization from the start with this localizer (a key of LiveLocalizers()); empty:
    // off, as the window starts without options.
    QString liveLocalizer;
    QString error;  // safe to print: a URL's password is masked
};

// Exit codes of a command line that does not open the window.
enum ExitCode { ExitSuccess = 0, ExitUsage = 2 };

// The arguments after the program's name, once Qt has taken its own (-platform, -display, ...).
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the arguments ask for help; looked at before anything needs a display.
bool AsksForHelp(const QStringList& arguments);

QString UsageText();

}  // namespace app
