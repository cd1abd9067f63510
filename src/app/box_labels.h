// The boxes a localizer found, as the window draws them over a 384 x 288 picture (the live
// preview and the grabbed frame alike): the best in green, the others in yellow, each with a
// label on a band of its colour (its score, and what was read in it). A label sits above its box,
// or below it where there is no room above or where it would hide another box or label, so that
// small boxes stay visible.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <vector>

#include "localize/box.h"

class QPainter;

namespace app {

// Every number the window writes over its pictures: two decimals with a decimal point, whatever
// the locale (the boxes' scores, the rate, the run's time, a reading's confidence).
QString NumberText(double value);

struct LabelledBox {
    plate::Box box;  // in the picture's pixels
    QString label;
};

// The boxes, labelled with their scores, in their order.
std::vector<LabelledBox> ScoreLabelled(const std::vector<plate::Box>& boxes);

inline QColor BestBoxColor() { return QColor(0, 230, 0); }
inline QColor OtherBoxColor() { return QColor(255, 200, 0); }

// The font of the labels: bold, so that it stays legible on its band over any picture.
QFont LabelFont(const QFont& base);

// Where each box's label goes inside `area`, in the boxes' order; `keepClear` is a place no
// label may cover when another place is free (the live overlay's status corner).
std::vector<QRect> LabelPlaces(const std::vector<LabelledBox>& boxes, const QFont& font, QRect area,
                               QRect keepClear = {});

// Draws the outlines (two pixels, inside each box) and their labels.
void PaintLabelledBoxes(QPainter& painter, const std::vector<LabelledBox>& boxes, QRect area,
                        QRect keepClear = {});
// The same with the labels' places found before (LabelPlaces with the painter's font), for a
// picture repainted more often than its boxes change: measuring the labels lays their text out.
void PaintLabelledBoxes(QPainter& painter, const std::vector<LabelledBox>& boxes,
                        const std::vector<QRect>& places);

// Every pixel that PaintLabelledBoxes draws on, the labels at `places`: the outlines' rings and
// the labels' bands (their text stays inside them).
QRegion LabelledBoxesRegion(const std::vector<LabelledBox>& boxes,
                            const std::vector<QRect>& places);

}  // namespace app
