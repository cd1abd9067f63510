/*
 * Draws labelled boxes and a status band over what lies below, repainting only the pixels
 * concerned. A change follows one order: note the region painted so far, alter the state, lay out
 * again, then update the regions. layOut() caches corner_ and places_, on which both paintEvent
 * and paintedRegion rely, so it has to run after a change of boxes, status, size or font.
 */
#include "app/live_overlay.h"

#include <QEvent>
#include <QPainter>

namespace app {

namespace {
constexpr int TextPadding = 2;
}  // namespace

std::vector<plate::Box> ShownBoxes(std::vector<plate::Box> boxes) {
    // Order is kept: scores 5, 0, 3 leave 5, 3.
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
    layOut();
    // A box that moved needs its old place wiped as well as its new one drawn.
    update(before.united(paintedRegion()));
}

void LiveOverlay::clear() {
    const QRegion before = paintedRegion();
    boxes_.clear();
    labelled_.clear();
    status_.clear();
    layOut();
    update(before);
}

QRegion LiveOverlay::paintedRegion() const {
    return LabelledBoxesRegion(labelled_, places_).united(corner_);
}

void LiveOverlay::layOut() {
    // Without a status the corner stays empty, so paintEvent skips the band.
    corner_ = QRect();
    if (!status_.isEmpty()) {
        const QFontMetrics metrics(font());
        // Padding counts on both sides: text of 100 x 14 gives a corner of 104 x 18, in which it
        // is centred.
        corner_ = QRect(QPoint(0, 0), metrics.size(Qt::TextSingleLine, status_) +
                                          QSize(2 * TextPadding, 2 * TextPadding));
    }
    // Placed last, since the labels keep clear of the corner just measured.
    places_ = LabelPlaces(labelled_, LabelFont(font()), rect(), corner_);
}

// The labels' places depend on the overlay's size and font.
void LiveOverlay::relayOut() {
    const QRegion before = paintedRegion();
    layOut();
    update(before.united(paintedRegion()));
}

void LiveOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayOut();
}

void LiveOverlay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) relayOut();
}

void LiveOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintLabelledBoxes(painter, labelled_, places_);
    if (!corner_.isEmpty()) {
        painter.fillRect(corner_, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(corner_, Qt::AlignCenter | Qt::TextSingleLine, status_);
    }
}

}  // namespace app
