// The program's command line. Without options the preview watches the first video device.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "camera/source_choice.h"
#include "localize/reading_options.h"

namespace app {

struct CommandLine {
    enum class Action {
        Run,          // open the window on `source`
        ShowHelp,     // print UsageText() and stop
        ShowVersion,  // print VersionText() and stop
        Refuse,       // print `error` and HelpHint() and stop
    };
    Action action = Action::Run;
    camera::SourceChoice source = camera::SourceChoice::Default();
    // Live localization from the start with this localizer (a key of LiveLocalizers()); empty:
    // off, as the window starts without options.
    QString liveLocalizer;
    // The reading of --model and --region, both loaded and found good; none without either (the
    // window reads with the default model, without a region).
    std::optional<plate::localize::ReadingOptions> reading;
    QString error;  // safe to print: a URL's password is masked
};

// Exit codes of a command line that does not open the window.
enum ExitCode { ExitSuccess = 0, ExitUsage = 2 };

// The arguments after the program's name, once Qt has taken its own (-platform, -display, ...).
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the arguments ask for help, or for the version; looked at before anything needs a
// display (help first when both are asked for).
bool AsksForHelp(const QStringList& arguments);
bool AsksForVersion(const QStringList& arguments);

QString UsageText();
// "plate-localizer VERSION (Qt VERSION)", one line.
QString VersionText();
// The line after an option error, pointing to the help.
QString HelpHint();

// Why the window cannot open on this machine, as one line for the user, or an empty text when a
// display is there to open it on: no X11 or Wayland session for the platform Qt would use (named
// by -platform among the arguments, or QT_QPA_PLATFORM). `environment` reads a variable.
QString MissingDisplay(const QStringList& arguments,
                       const std::function<QString(const char*)>& environment);

}  // namespace app
