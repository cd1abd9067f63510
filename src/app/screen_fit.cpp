#include "app/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace app {

namespace {

// The window manager's title bar and border are not known before the window is shown; this
// leaves room for usual ones.
constexpr int TitleBarAllowance = 32;
constexpr int BorderAllowance = 8;

// The position in [low, high] nearest to `wanted`; `low` when the range is empty.
int Nearest(int wanted, int low, int high) { return std::clamp(wanted, low, std::max(low, high)); }

}  // namespace

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect wanted = window.geometry();
    const int x = Nearest(wanted.x(), available.left() + BorderAllowance,
                          available.right() + 1 - BorderAllowance - wanted.width());
    const int y = Nearest(wanted.y(), available.top() + TitleBarAllowance,
                          available.bottom() + 1 - BorderAllowance - wanted.height());
    window.move(x, y);
}

}  // namespace app
