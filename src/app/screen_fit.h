// Keeps a window on the screen that shows it.
#pragma once

class QWidget;

namespace app {

// Moves the window (its frame: title bar, borders and client area), from where it was designed to
// stand, as little as needed for all of it to lie on the available part of its screen; a window
// larger than that is placed at its top-left. Call it before the window is shown.
void KeepOnScreen(QWidget& window);

}  // namespace app
