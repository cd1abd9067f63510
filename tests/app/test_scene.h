// Pictures that the app tests make for themselves: a street scene with a car and its plate, so that
// a run has edges to find, and plain frames for exact arithmetic.
#pragma once

#include <QImage>
#include <QString>

namespace testing_app {

// A 384 x 288 Format_RGB32 scene; `variant` moves the car, so that two variants are two frames.
QImage MakeStreetScene(int variant = 0);

// A 384 x 288 Format_RGB32 frame of one colour.
QImage MakeUniformFrame(QRgb color);

// Writes the picture as a PNG file in `folder` and returns its path.
QString SavePng(const QImage& image, const QString& folder, const QString& name);

}  // namespace testing_app
