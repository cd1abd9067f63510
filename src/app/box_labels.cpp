/*
 * Lays out and paints labelled boxes. LabelPlaces picks one rectangle per box, PaintLabelledBoxes
 * draws the outlines and then the bands there, and LabelledBoxesRegion adds up the same shapes as
 * a region. The lists of boxes and places run in parallel, so places must come from the same boxes
 * in the same order, and index 0 gets the best box's colour.
 */
#include "app/box_labels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace app {

namespace {

constexpr int PenWidth = 2;
constexpr int TextPadding = 2;

QRect Outline(const plate::Box& box) { return QRect(box.x0, box.y0, box.width(), box.height()); }

// The pixels of an outline that its pen covers.
QRegion Ring(QRect outline) {
    // A 10 x 8 outline loses its 6 x 4 interior. At 4 pixels or less across, the inner rectangle
    // is empty and the ring is the whole box.
    return QRegion(outline).subtracted(
        QRegion(outline.adjusted(PenWidth, PenWidth, -PenWidth, -PenWidth)));
}

// The rectangle moved sideways as little as needed to lie within the area's columns.
QRect WithinColumns(QRect place, QRect area) {
    // The left edge is corrected last, so a label wider than the area starts at the area's left
    // and overhangs on the right.
    if (place.right() > area.right()) place.moveRight(area.right());
    if (place.left() < area.left()) place.moveLeft(area.left());
    return place;
}

}  // namespace

QString NumberText(double value) { return QString::number(value, 'f', 2); }

std::vector<LabelledBox> ScoreLabelled(const std::vector<plate::Box>& boxes) {
    std::vector<LabelledBox> labelled;
    labelled.reserve(boxes.size());
    for (const plate::Box& box : boxes) labelled.push_back({box, NumberText(box.score)});
    return labelled;
}

QFont LabelFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    return font;
}

std::vector<QRect> LabelPlaces(const std::vector<LabelledBox>& boxes, const QFont& font, QRect area,
                               QRect keepClear) {
    const QFontMetrics metrics(font);
    std::vector<QRect> obstacles;
    for (const LabelledBox& labelled : boxes) obstacles.push_back(Outline(labelled.box));
    if (!keepClear.isEmpty()) obstacles.push_back(keepClear);

    std::vector<QRect> places;
    for (const LabelledBox& labelled : boxes) {
        const QRect outline = Outline(labelled.box);
        const QSize size =
            metrics.size(Qt::TextSingleLine, labelled.label) + QSize(2 * TextPadding, 0);
        // Above the box, then below it, each at its left edge; as a last resort inside its top.
        const QRect above =
            WithinColumns(QRect(QPoint(outline.left(), outline.top() - size.height()), size), area);
        // QRect::bottom() is the last row inside the box, hence the + 1 to clear the outline.
        const QRect below =
            WithinColumns(QRect(QPoint(outline.left(), outline.bottom() + 1), size), area);
        const QRect inside =
            WithinColumns(QRect(QPoint(outline.left(), outline.top() + PenWidth), size), area);
        const auto fits = [&](QRect place) { return area.contains(place); };
        const auto clear = [&](QRect place) {
            return std::none_of(obstacles.begin(), obstacles.end(),
                                [&](QRect other) { return other.intersects(place); });
        };
        // A null rectangle means nothing is chosen yet. The first pass wants a place that is in
        // the area and free, the second accepts one that covers something. With the box's top at 5
        // and a label 15 high, the place above starts at -10, outside an area that begins at 0, so
        // the one below is tried.
        QRect chosen;
        for (QRect place : {above, below})
            if (chosen.isNull() && fits(place) && clear(place)) chosen = place;
        for (QRect place : {above, below})
            if (chosen.isNull() && fits(place)) chosen = place;
        if (chosen.isNull()) chosen = inside;
        places.push_back(chosen);
        // Later labels must avoid this one, so earlier boxes have first choice of place.
        obstacles.push_back(chosen);
    }
    return places;
}

void PaintLabelledBoxes(QPainter& painter, const std::vector<LabelledBox>& boxes, QRect area,
                        QRect keepClear) {
    PaintLabelledBoxes(painter, boxes,
                       LabelPlaces(boxes, LabelFont(painter.font()), area, keepClear));
}

void PaintLabelledBoxes(QPainter& painter, const std::vector<LabelledBox>& boxes,
                        const std::vector<QRect>& places) {
    painter.save();
    painter.setFont(LabelFont(painter.font()));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QColor color = i == 0 ? BestBoxColor() : OtherBoxColor();
        // The pen lies on the box's outermost pixels, inside the box.
        const QRect outline = Outline(boxes[i].box);
        // Without a pen, drawRect fills exactly the rectangle; a pen would add a column and a row
        // beyond it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QRect& part : Ring(outline)) painter.drawRect(part);
    }
    // The labels after every outline, so that no outline crosses a label.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QColor color = i == 0 ? BestBoxColor() : OtherBoxColor();
        painter.fillRect(places[i], color);
        painter.setPen(Qt::black);
        painter.drawText(places[i], Qt::AlignCenter | Qt::TextSingleLine, boxes[i].label);
    }
    painter.restore();
}

QRegion LabelledBoxesRegion(const std::vector<LabelledBox>& boxes,
                            const std::vector<QRect>& places) {
    QRegion region;
    for (const LabelledBox& labelled : boxes) region += Ring(Outline(labelled.box));
    for (const QRect& place : places) region += place;
    return region;
}

}  // namespace app
