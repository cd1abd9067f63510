#include "app/live_overlay.h"

#include <QPainter>

namespace app {

namespace {
constexpr int PenWidth = 2;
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

void LiveOverlay::showBoxes(std::vector<plate::Box> boxes, const QString& status) {
    boxes_ = std::move(boxes);
    status_ = status;
    update();
}

void LiveOverlay::clear() {
    boxes_.clear();
    status_.clear();
    update();
}

void LiveOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const plate::Box& box = boxes_[i];
        const QColor color = i == 0 ? BestColor() : OtherColor();
        // The pen lies on the box's outermost pixels, inside the box.
        const QRect outline(box.x0, box.y0, box.width(), box.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QRegion ring = QRegion(outline).subtracted(
            QRegion(outline.adjusted(PenWidth, PenWidth, -PenWidth, -PenWidth)));
        for (const QRect& part : ring) painter.drawRect(part);
        // The score above the box, or inside it at the top edge of the frame.
        const QString score = QString::number(box.score, 'g', 4);
        QRect label(QPoint(outline.left(), outline.top() - metrics.height()),
                    metrics.size(Qt::TextSingleLine, score) + QSize(2 * TextPadding, 0));
        if (label.top() < 0) label.moveTop(outline.top() + PenWidth);
        painter.fillRect(label, color);
        painter.setPen(Qt::black);
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, score);
    }
    if (!status_.isEmpty()) {
        const QRect corner(QPoint(0, 0), metrics.size(Qt::TextSingleLine, status_) +
                                             QSize(2 * TextPadding, 2 * TextPadding));
        painter.fillRect(corner, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(corner, Qt::AlignCenter | Qt::TextSingleLine, status_);
    }
}

}  // namespace app
