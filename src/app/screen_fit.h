// Keeps a window on the screen that shows it.
#pragma once

class QWidget;

namespace app {

// Moves the window, from where it was designed to stand, as little as needed for all of it to lie
// on the available part of its screen; a window larger than that is placed at its top-left.
void KeepOnScreen(QWidget& window);

}  // namespace app
