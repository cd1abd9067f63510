// The menu command that localizes the grabbed frame with the character-row finder.
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Unit1.h"
#include "app/bitmap_pixels.h"
#include "app/image_view.h"
#include "app/region_statistics.h"
#include "app/regional_settings.h"
#include "camera/preview_widget.h"
#include "camera/source_choice.h"
#include "plate/luminance.h"
#include "recorded_errors.h"

namespace {

using camera::SourceChoice;
using camera::SourceKind;

const SourceChoice NoSource{SourceKind::None, 0, {}};

// A grey street-like frame with a light plate carrying a row of dark characters.
QImage PlateFrame(QRect plate) {
    QImage frame(384, 288, QImage::Format_RGB888);
    frame.fill(QColor(90, 95, 100));
    QPainter painter(&frame);
    painter.fillRect(plate, QColor(235, 235, 225));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    font.setPixelSize(plate.height() * 3 / 4);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(plate, Qt::AlignCenter, QStringLiteral("KA4821"));
    return frame;
}

double Overlap(QRect a, QRect b) {
    const QRect both = a.intersected(b);
    const double shared = double(both.width()) * both.height();
    return shared / (double(a.width()) * a.height() + double(b.width()) * b.height() - shared);
}

// The window showing PlateFrame(plate), from a picture file, once its preview has the frame.
struct PlateWindow {
    explicit PlateWindow(QRect plate) {
        const QString file = folder.filePath(QStringLiteral("plate.png"));
        saved = folder.isValid() && PlateFrame(plate).save(file);
        form = std::make_unique<TForm1>(camera::ParseSourceChoice(file), engine);
        form->show();
    }
    // Whether the picture was written and has reached the preview.
    bool ready() {
        return saved &&
               QTest::qWaitFor([&] { return !form->CaptureWindow->frame().isNull(); }, 20000);
    }
    QTemporaryDir folder;
    bool saved = false;
    plate::LocalizationEngine engine;
    std::unique_ptr<TForm1> form;
};

}  // namespace

class CharacterRowsTest : public QObject {
    Q_OBJECT
  private slots:
    void followsTheDesignedCommand() {
        plate::LocalizationEngine engine;
        TForm1 form(NoSource, engine);
        const QList<QAction*> commands = form.N1->actions();
        QVERIFY(commands.size() >= 2);
        QCOMPARE(commands[0], form.N2);
        QCOMPARE(commands[1], form.CharacterRows);
        QCOMPARE(form.CharacterRows->text(), QStringLiteral("字元列局部化"));
        QCOMPARE(form.CharacterRows->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    }

    // The plate is found on the grabbed frame: framed over Image1, its pixels kept in the result
    // and everything else white; the grabbed frame itself stays as the preview showed it.
    void findsTheDrawnPlate() {
        const QRect plate(150, 190, 120, 30);
        testing_app::RecordedErrors errors;
        PlateWindow window(plate);
        QVERIFY(window.ready());
        TForm1& form = *window.form;
        form.CharacterRows->trigger();
        QCOMPARE(errors.texts, QStringList());

        QCOMPARE(form.CaptureBitmap.convertToFormat(QImage::Format_RGB888),
                 PlateFrame(plate));
        const QVector<QRect> boxes = form.Image1->overlayBoxes();
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(Overlap(boxes[0], plate) >= 0.5, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(boxes[0].x())
                                                             .arg(boxes[0].y())
                                                             .arg(boxes[0].width())
                                                             .arg(boxes[0].height())));
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 384; ++x) {
                bool inside = false;
                for (const QRect& box : boxes) inside = inside || box.contains(x, y);
                const plate::ColorValue expected =
                    inside ? app::PixelColor(form.CaptureBitmap, x, y) : 0xFFFFFFu;
                if (app::PixelColor(form.ResultBitmap, x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("result pixel %1,%2").arg(x).arg(y)));
            }
        QCOMPARE(form.Image2->picture(), form.ResultBitmap);

        // A run of the designed command takes the frames away with its new picture.
        form.N2->trigger();
        QVERIFY(form.Image1->overlayBoxes().isEmpty());
    }

    // The measurement tool measures the frame that the command grabbed and Image1 shows, until
    // the designed command runs again and its gray plane is measured as before.
    void measurementReadsTheGrabbedFrame() {
        PlateWindow window(QRect(150, 190, 120, 30));
        QVERIFY(window.ready());
        TForm1& form = *window.form;
        form.CharacterRows->trigger();

        std::vector<double> gray(plate::PlaneSize);
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 384; ++x) {
                const plate::ColorValue c = app::PixelColor(form.CaptureBitmap, x, y);
                gray[plate::PixelIndex(x, y)] =
                    plate::Luminance(plate::RedOf(c), plate::GreenOf(c), plate::BlueOf(c));
            }
        const auto textFor = [](const double* plane) {
            const app::RegionStatistics s = app::MeasureRegion(plane, {150, 190, 269, 219});
            return QString::fromStdString(
                app::MeasurementText(s.deviation, app::RegionalSettings()));
        };
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(150, 190));
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, QPoint(269, 219));
        QCOMPARE(form.Image1->overlayText(), textFor(gray.data()));
        // Dark characters on a light plate: far from the untouched plane's 0.
        QVERIFY(form.Image1->overlayText() != QStringLiteral("Local mean standard=0"));

        form.N2->trigger();
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(150, 190));
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, QPoint(269, 219));
        QCOMPARE(form.Image1->overlayText(), textFor(window.engine.GrayPlane().data()));
    }

    void blankFrameGivesAWhiteResult() {
        testing_app::RecordedErrors errors;
        plate::LocalizationEngine engine;
        TForm1 form(NoSource, engine);
        form.show();
        form.CharacterRows->trigger();
        QCOMPARE(errors.texts, QStringList());
        QVERIFY(form.Image1->overlayBoxes().isEmpty());
        QCOMPARE(form.ResultBitmap, app::WhiteBitmap(384, 288));
    }
};

QTEST_MAIN(CharacterRowsTest)
#include "app_character_rows_test.moc"
