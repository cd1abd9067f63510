/*
 * Paints 384 x 288 test frames in memory and writes pictures to disk as PNG. The street scene is
 * built from back to front, since each later shape covers what lies under it: sky, buildings and
 * road, then the car, then the plate with its text. The variant moves only the car and its plate;
 * the ground behind them stays as it is.
 */
#include "test_scene.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>

namespace testing_app {

QImage MakeStreetScene(int variant) {
    QImage scene(384, 288, QImage::Format_RGB32);
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient sky(0, 0, 0, 140);
    sky.setColorAt(0, QColor(150, 180, 210));
    sky.setColorAt(1, QColor(205, 215, 225));
    p.fillRect(0, 0, 384, 140, sky);
    p.fillRect(0, 60, 70, 80, QColor(120, 110, 100));  // buildings
    p.fillRect(300, 40, 84, 100, QColor(140, 130, 125));
    QLinearGradient road(0, 140, 0, 288);
    road.setColorAt(0, QColor(95, 95, 98));
    road.setColorAt(1, QColor(60, 60, 64));
    p.fillRect(0, 140, 384, 148, road);

    // Variant 1 puts the body's left edge at 82 and the plate's at 162. The body ends at 310 + dx,
    // so from variant 7 on (394) it runs past the frame's right edge.
    const int dx = 12 * variant;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 25, 30));  // body of the car
    p.drawRoundedRect(QRectF(70 + dx, 120, 240, 120), 22, 22);
    p.setBrush(QColor(40, 50, 60));  // windscreen
    p.drawRoundedRect(QRectF(105 + dx, 128, 170, 45), 10, 10);
    p.setBrush(QColor(230, 230, 210));  // lamps
    p.drawEllipse(QRectF(82 + dx, 185, 34, 20));
    p.drawEllipse(QRectF(264 + dx, 185, 34, 20));
    p.setBrush(QColor(20, 20, 20));  // tyres
    p.drawRect(QRectF(80 + dx, 238, 36, 26));
    p.drawRect(QRectF(264 + dx, 238, 36, 26));

    const QRectF plate(150 + dx, 205, 80, 20);
    p.setBrush(QColor(245, 245, 240));
    p.setPen(QPen(QColor(10, 10, 10), 1));
    p.drawRect(plate);
    p.setBrush(QColor(30, 60, 160));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(plate.left() + 1, plate.top() + 1, 8, plate.height() - 2));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // A size in pixels, not points, keeps the text the same whatever the screen's resolution.
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(15, 15, 15));
    p.drawText(plate.adjusted(10, 0, -2, 0), Qt::AlignCenter, QStringLiteral("KA 1234"));
    return scene;
}

QImage MakeUniformFrame(QRgb color) {
    QImage frame(384, 288, QImage::Format_RGB32);
    frame.fill(color);
    return frame;
}

QString SavePng(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    // A failed save gives an empty path.
    if (!image.save(path, "PNG")) return {};
    return path;
}

}  // namespace testing_app
