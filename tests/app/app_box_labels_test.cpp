// How the window labels the boxes it draws over its pictures: one number format, labels that
// stay inside the picture without covering a box where there is room elsewhere, and the live
// overlay's region, which is what its changes repaint.
#include <QFont>
#include <QImage>
#include <QtTest>

#include "app/box_labels.h"
#include "app/live_overlay.h"

// Qt Test hands each data row to its test function through QVariant columns, so a vector of boxes
// has to be a registered metatype before addColumn and QFETCH can carry it. The box tables below
// feed two checks: one on the rectangles chosen for the labels, the other on the pixels the
// overlay paints from such boxes.
Q_DECLARE_METATYPE(std::vector<plate::Box>)

namespace {

// Covers x 0 to 383 and y 0 to 287; a box whose exclusive right edge is 384 still ends on the last
// column.
const QRect Area(0, 0, 384, 288);

std::vector<app::LabelledBox> Labelled(const std::vector<plate::Box>& boxes) {
    return app::ScoreLabelled(boxes);
}

}  // namespace

// Qt Test runs each test slot once per row of the slot with the same name plus "_data", so a new
// case needs only a new row.
class BoxLabelsTest : public QObject {
    Q_OBJECT

  private slots:
    void numbersInOneFormat_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 17.0 << "17.00";
        QTest::newRow("rounded") << 4.46375 << "4.46";
        QTest::newRow("small") << 0.287103 << "0.29";
        QTest::newRow("large, no exponent") << 12345.678 << "12345.68";
        QTest::newRow("negative") << -1.5 << "-1.50";
    }
    void numbersInOneFormat() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // German writes 4,46, so a number formatted by the default locale would fail on the comma.
        QLocale::setDefault(QLocale(QLocale::German));  // a decimal point all the same
        QCOMPARE(app::NumberText(value), text);
        // The default locale belongs to the whole process and would otherwise carry over into the
        // tests that follow.
        QLocale::setDefault(QLocale::c());
    }

    void labelsKeepOffBoxes_data() {
        QTest::addColumn<std::vector<plate::Box>>("boxes");
        QTest::addColumn<QRect>("keepClear");
        QTest::newRow("one box in the middle")
            << std::vector<plate::Box>{{150, 190, 270, 220, 4.5}} << QRect();
        // The box starts at y 0, which leaves no row above it. The checks accept any free place,
        // not only one below.
        QTest::newRow("box at the top: label below")
            << std::vector<plate::Box>{{100, 0, 180, 20, 3.0}} << QRect();
        // Only rows 98 and 99 lie between the two boxes, so a label directly above the small one
        // would cover the other.
        QTest::newRow("small box under another: labels around both")
            << std::vector<plate::Box>{{150, 100, 162, 106, 2.0}, {140, 80, 200, 98, 1.0}}
            << QRect();
        // The boxes are 10 pixels wide and 2 apart, so labels wider than that compete for the same
        // space.
        QTest::newRow("two small boxes side by side")
            << std::vector<plate::Box>{{100, 150, 110, 156, 12345.5}, {112, 150, 122, 156, 0.5}}
            << QRect();
        // A label wider than the box's 14 pixels has to start left of it to stay inside the
        // picture.
        QTest::newRow("at the right edge")
            << std::vector<plate::Box>{{370, 200, 384, 210, 1.25}} << QRect();
        // The reserved corner ends at row 16 and the box starts at 20, leaving three rows between
        // them.
        QTest::newRow("under the status corner")
            << std::vector<plate::Box>{{10, 20, 60, 40, 7.0}} << QRect(0, 0, 140, 17);
    }
    void labelsKeepOffBoxes() {
        QFETCH(std::vector<plate::Box>, boxes);
        QFETCH(QRect, keepClear);
        const std::vector<app::LabelledBox> labelled = Labelled(boxes);
        const QFont font = app::LabelFont(QFont(QStringLiteral("DejaVu Sans")));
        const std::vector<QRect> places = app::LabelPlaces(labelled, font, Area, keepClear);
        QCOMPARE(places.size(), boxes.size());
        const QFontMetrics metrics(font);
        for (std::size_t i = 0; i < places.size(); ++i) {
            QVERIFY2(Area.contains(places[i]), qPrintable(QString::number(i)));
            QVERIFY(places[i].width() >= metrics.horizontalAdvance(labelled[i].label));
            // A null keepClear intersects nothing, so this holds trivially in the rows that
            // reserve no corner.
            QVERIFY(!places[i].intersects(keepClear));
            for (const plate::Box& box : boxes)
                QVERIFY2(!places[i].intersects(QRect(box.x0, box.y0, box.width(), box.height())),
                         qPrintable(QStringLiteral("label %1 covers a box").arg(i)));
            // Comparing with earlier labels only still covers each pair once.
            for (std::size_t j = 0; j < i; ++j) QVERIFY(!places[i].intersects(places[j]));
        }
    }

    // The overlay's region is exactly the pixels it paints: repainting it before and after a
    // change leaves nothing of the old boxes, labels or status behind, and nothing else is
    // repainted.
    void overlayRegionIsWhatItPaints_data() {
        QTest::addColumn<std::vector<plate::Box>>("boxes");
        QTest::addColumn<QString>("status");
        QTest::newRow("status alone") << std::vector<plate::Box>{} << "字元列  30.12 fps  4.10 ms";
        QTest::newRow("a box with its label")
            << std::vector<plate::Box>{{150, 190, 270, 220, 4.5}} << "字元列  29.97 fps  3.00 ms";
        QTest::newRow("two boxes, one at the top, under the status")
            << std::vector<plate::Box>{{10, 2, 60, 30, 7.0}, {200, 100, 290, 130, 1.25}}
            << "邊緣密度  30.00 fps  0.30 ms";
        QTest::newRow("a box without a status")
            << std::vector<plate::Box>{{370, 200, 384, 210, 1.0}} << QString();
    }
    void overlayRegionIsWhatItPaints() {
        QFETCH(std::vector<plate::Box>, boxes);
        QFETCH(QString, status);
        app::LiveOverlay overlay;
        overlay.resize(Area.size());
        std::vector<app::LabelledBox> labelled = Labelled(boxes);
        // Lengthens the first label past its score, so the region must follow the text actually
        // shown. The status-only row has no label to extend.
        if (!labelled.empty()) labelled[0].label += QStringLiteral("  KA4821 0.93");
        overlay.showBoxes(labelled, status);
        QImage painted(Area.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        // Empty render flags leave out the window background, so a pixel gains alpha only from the
        // overlay's own painting.
        overlay.render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRegion region = overlay.paintedRegion();
        int outside = 0, unpainted = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                // Even a faint antialiased edge counts as drawn.
                const bool drawn = qAlpha(painted.pixel(x, y)) != 0;
                const bool within = region.contains(QPoint(x, y));
                outside += drawn && !within;
                unpainted += within && !drawn;
            }
        QCOMPARE(outside, 0);
        QCOMPARE(unpainted, 0);
        // An overlay that painted nothing and reported an empty region would pass both counts
        // above.
        QVERIFY(!region.isEmpty());
    }
};

// Supplies the QApplication that the fonts and the overlay widget need.
QTEST_MAIN(BoxLabelsTest)
#include "app_box_labels_test.moc"
