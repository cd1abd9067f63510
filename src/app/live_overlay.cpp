#include "app/live_overlay.h"

#include <QPainter>

namespace app {

namespace {
constexpr int TextPadding = 2;
}  // namespace

std::vector<plate::Box> ShownBoxes(std::vector<plate::Box> boxes) {
    std::erase_if(boxes, [](const plate::Box& box) { return box.score <= 0; });
    return boxes;
}

LiveOverlay::LiveOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LiveOverlay"));
    // Clicks and the context menu reach the panel below; the overlay never takes the focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LiveOverlay::showBoxes(std::vector<LabelledBox> boxes, const QString& status) {
    const QRegion before = paintedRegion();
    labelled_ = std::move(boxes);
    boxes_.clear();
    for (const LabelledBox& labelled : labelled_) boxes_.push_back(labelled.box);
    status_ = status;
    update(before.united(paintedRegion()));
}

void LiveOverlay::clear() {
    const QRegion before = paintedRegion();
    boxes_.clear();
    labelled_.clear();
    status_.clear();
    update(before);
}

QRegion LiveOverlay::paintedRegion() const {
    const QRect corner = statusCorner();
    return LabelledBoxesRegion(labelled_, font(), rect(), corner).united(corner);
}

QRect LiveOverlay::statusCorner() const {
    if (status_.isEmpty()) return {};
    const QFontMetrics metrics(font());
    return QRect(QPoint(0, 0), metrics.size(Qt::TextSingleLine, status_) +
                                   QSize(2 * TextPadding, 2 * TextPadding));
}

void LiveOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect corner = statusCorner();
    PaintLabelledBoxes(painter, labelled_, rect(), corner);
    if (!corner.isEmpty()) {
        painter.fillRect(corner, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(corner, Qt::AlignCenter | Qt::TextSingleLine, status_);
    }
}

}  // namespace app
