// Large pictures with a small, faint plate, drawn on the finder tests' street ground: at the
// picture's own size its characters keep their strokes apart, fitted to the 384 x 288 frame they
// blur into a smudge. The finder must read such a picture at full size to find the plate.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace testing_app {

struct FaintPlate {
    QImage picture;  // Format_Grayscale8, at its own size
    QRect plate;     // in the picture's pixels
    QString name;
};

// A few drawings, each a little different (size of the picture, of the characters, their
// strokes and spacing): the finder's fine balance differs from drawing to drawing, and a test
// takes the first that shows what it needs. Each is at most 1920 x 1080, so that a source gives
// it whole as its full-size frame.
std::vector<FaintPlate> FaintPlates();

}  // namespace testing_app
