#include "app/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace app {

namespace {

// A window's position is that of its frame, whose title bar and borders are not known before the
// window manager has framed it; these leave room for usual ones around the client area.
constexpr int TitleBarAllowance = 32;
constexpr int BorderAllowance = 8;

// The position in [low, high] nearest to `wanted`; `low` when the range is empty.
int Nearest(int wanted, int low, int high) { return std::clamp(wanted, low, std::max(low, high)); }

}  // namespace

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QPoint wanted = window.pos();
    const QSize client = window.size();
    const int frameWidth = client.width() + 2 * BorderAllowance;
    const int frameHeight = client.height() + TitleBarAllowance + BorderAllowance;
    const int x = Nearest(wanted.x(), available.left(), available.right() + 1 - frameWidth);
    const int y = Nearest(wanted.y(), available.top(), available.bottom() + 1 - frameHeight);
    window.move(x, y);
}

}  // namespace app
