// How an error that leaves a handler reaches the user: one message box, and the program goes on.
#pragma once

#include <QString>
#include <functional>

namespace app {

// The message as shown: a full stop is added when the message is not empty and its last
// character's code comes after that of '.'.
QString WithFullStop(const QString& message);

// Shows the message (full stop rule applied) in a message box with the error icon and an OK
// button, captioned with the application's name; the box is never too narrow for its caption.
void ShowException(const QString& message);

// Where ShowException sends its caption and text. The default shows the message box; tests put a
// recorder in its place. Returns the presenter that was in place; an empty one restores the box.
using ErrorPresenter = std::function<void(const QString& caption, const QString& text)>;
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

// Runs an event handler. An error that leaves it is shown with ShowException (an error without a
// message of its own with an empty one), and the caller goes on as if the handler had returned.
void RunHandler(const std::function<void()>& handler);

}  // namespace app
