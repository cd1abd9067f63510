// The menu command that localizes the grabbed frame with the character-row finder.
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/Unit1.h"
#include "app/bitmap_pixels.h"
#include "app/box_labels.h"
#include "app/full_frame_localization.h"
#include "app/image_view.h"
#include "app/live_localization.h"
#include "app/live_overlay.h"
#include "app/live_runner.h"
#include "app/localizer_choice.h"
#include "app/region_statistics.h"
#include "app/regional_settings.h"
#include "camera/preview_widget.h"
#include "camera/source_choice.h"
#include "camera/still_picture.h"
#include "faint_plate.h"
#include "finder/plate_finder.h"
#include "localize/character_row_localizer.h"
#include "localize/pixel_mapping.h"
#include "plate/luminance.h"
#include "recorded_errors.h"

namespace {

using camera::SourceChoice;
using camera::SourceKind;

const SourceChoice NoSource{SourceKind::None, 0, {}};

void DrawPlate(QPainter& painter, QRect plate, const QString& text) {
    painter.fillRect(plate, QColor(235, 235, 225));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    font.setPixelSize(plate.height() * 3 / 4);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(plate, Qt::AlignCenter, text);
}

// A grey street-like frame with a light plate carrying a row of dark characters, and a second
// one when `second` is not empty.
QImage PlateFrame(QRect plate, QRect second = {}) {
    QImage frame(384, 288, QImage::Format_RGB888);
    frame.fill(QColor(90, 95, 100));
    QPainter painter(&frame);
    DrawPlate(painter, plate, QStringLiteral("KA4821"));
    if (!second.isEmpty()) DrawPlate(painter, second, QStringLiteral("MZ307"));
    return frame;
}

bool Holds(const plate::Box& box, QPoint point) {
    return box.x0 <= point.x() && point.x() < box.x1 && box.y0 <= point.y() && point.y() < box.y1;
}

QString Text(const plate::Box& box) {
    return QStringLiteral("%1,%2-%3,%4 (%5)")
        .arg(box.x0)
        .arg(box.y0)
        .arg(box.x1)
        .arg(box.y1)
        .arg(box.score);
}

// A picture file whose plate the finder finds at the picture's own size (the best box holds the
// plate's centre) and misses in the 384 x 288 frame the window fits from it (no box holds it).
struct FullSizeOnly {
    QString file;
    QSize size;
    QRect plate;
    std::vector<plate::Box> fullBoxes;  // what the finder gives at the picture's own size
};

std::optional<FullSizeOnly> PlateFoundOnlyAtFullSize(const QString& folder, QString& tried) {
    for (const testing_app::FaintPlate& drawing : testing_app::FaintPlates()) {
        const QString file = folder + QStringLiteral("/faint-plate.png");
        if (!drawing.picture.save(file)) return std::nullopt;
        const QImage& gray = drawing.picture;
        const std::vector<plate::Box> full = plate::finder::FindPlates(
            {gray.constBits(), gray.width(), gray.height(), std::size_t(gray.bytesPerLine())});
        const QPoint centre = drawing.plate.center();

        plate::ColorFrame frame;
        app::FrameColors(camera::ReadStillFrame(file), frame);
        plate::localize::CharacterRowLocalizer localizer;
        plate::localize::Localization found;
        localizer.localizeFrame({frame, plate::localize::FrameParameters()}, found);
        const plate::Box centreInFrame = plate::localize::PictureToFrame(
            {centre.x(), centre.y(), centre.x() + 1, centre.y() + 1}, gray.width(), gray.height());
        const bool inFrame = std::any_of(found.plates.begin(), found.plates.end(), [&](auto& p) {
            return Holds(p.box, {centreInFrame.x0, centreInFrame.y0});
        });
        tried += drawing.name + QStringLiteral(": full size %1, frame %2; ")
                                    .arg(!full.empty() && Holds(full[0], centre))
                                    .arg(inFrame);
        if (!full.empty() && Holds(full[0], centre) && !inFrame)
            return FullSizeOnly{file, gray.size(), drawing.plate, full};
    }
    return std::nullopt;
}

double Overlap(QRect a, QRect b) {
    const QRect both = a.intersected(b);
    const double shared = double(both.width()) * both.height();
    return shared / (double(a.width()) * a.height() + double(b.width()) * b.height() - shared);
}

// The window showing a picture file, once its preview has the frame.
struct PlateWindow {
    explicit PlateWindow(QRect plate, QRect second = {}) {
        const QString file = folder.filePath(QStringLiteral("plate.png"));
        saved = folder.isValid() && PlateFrame(plate, second).save(file);
        form = std::make_unique<TForm1>(camera::ParseSourceChoice(file), engine);
        form->show();
    }
    explicit PlateWindow(const QString& file) : saved(true) {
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

        QCOMPARE(form.CaptureBitmap.convertToFormat(QImage::Format_RGB888), PlateFrame(plate));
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

    // The best box in green, the second in yellow, each with its score in the one number format
    // and what was read in it with its confidence, as live localization draws them; on the
    // screen only, the grabbed frame stays as it was.
    void boxesInTheirColoursWithTheirScores() {
        testing_app::RecordedErrors errors;
        PlateWindow window(QRect(150, 190, 120, 30), QRect(40, 60, 90, 22));
        QVERIFY(window.ready());
        TForm1& form = *window.form;
        form.CharacterRows->trigger();
        QCOMPARE(errors.texts, QStringList());
        const std::vector<app::LabelledBox>& boxes = form.Image1->labelledBoxes();
        QCOMPARE(boxes.size(), std::size_t(2));
        QCoreApplication::processEvents();
        const QImage shown = form.Image1->grab().toImage();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const plate::Box& box = boxes[i].box;
            const QRegularExpression label("^" + QString::number(box.score, 'f', 2) +
                                           "(  [A-Z0-9]+ [01]\\.[0-9]{2})?$");
            QVERIFY2(label.match(boxes[i].label).hasMatch(), qPrintable(boxes[i].label));
            const QPoint leftEdge(box.x0, (box.y0 + box.y1) / 2);
            QCOMPARE(QColor(shown.pixel(leftEdge)),
                     i == 0 ? app::BestBoxColor() : app::OtherBoxColor());
        }
        // The shipped model reads both drawn plates, one in each box. Which comes first is the
        // library's order of read plates, box and reading together: here two boxes of the same
        // confidence, so the surer reading leads.
        const QString labels = boxes[0].label + " / " + boxes[1].label;
        QVERIFY2(boxes[0].label.contains("  KA4821 ") != boxes[1].label.contains("  KA4821 "),
                 qPrintable(labels));
        QVERIFY2(boxes[0].label.contains("  MZ307 ") != boxes[1].label.contains("  MZ307 "),
                 qPrintable(labels));
        QCOMPARE(form.CaptureBitmap.convertToFormat(QImage::Format_RGB888),
                 PlateFrame(QRect(150, 190, 120, 30), QRect(40, 60, 90, 22)));
    }

    // A plate too small and faint for the 384 x 288 frame is found on the frame at the source's
    // own size: the boxes are the finder's at that size scaled onto the grabbed frame by the one
    // mapping, exactly; the result image keeps the frame's pixels in them as before.
    void findsOnTheFullSizeFrame() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString tried;
        const std::optional<FullSizeOnly> picture = PlateFoundOnlyAtFullSize(folder.path(), tried);
        QVERIFY2(picture, qPrintable("no drawing shows it: " + tried));
        testing_app::RecordedErrors errors;
        PlateWindow window(picture->file);
        QVERIFY(window.ready());
        TForm1& form = *window.form;
        // The still picture comes with its full-size frame at every repetition.
        QTest::qWait(200);
        form.CharacterRows->trigger();
        QCOMPARE(errors.texts, QStringList());

        std::vector<plate::Box> expected;
        for (const plate::Box& box : picture->fullBoxes)
            expected.push_back(plate::localize::PictureToFrame(box, picture->size.width(),
                                                               picture->size.height()));
        std::vector<plate::Box> shown;
        for (const app::LabelledBox& labelled : form.Image1->labelledBoxes())
            shown.push_back(labelled.box);
        const auto texts = [](const std::vector<plate::Box>& boxes) {
            QStringList list;
            for (const plate::Box& box : boxes) list << Text(box);
            return list;
        };
        QCOMPARE(texts(shown), texts(expected));
        QCOMPARE(shown, expected);
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 384; ++x) {
                const bool inside = std::any_of(expected.begin(), expected.end(), [&](auto& box) {
                    return Holds(box, {x, y});
                });
                const plate::ColorValue wanted =
                    inside ? app::PixelColor(form.CaptureBitmap, x, y) : 0xFFFFFFu;
                if (app::PixelColor(form.ResultBitmap, x, y) != wanted)
                    QFAIL(qPrintable(QStringLiteral("result pixel %1,%2").arg(x).arg(y)));
            }
        // The grabbed frame is the 384 x 288 frame of the file, as without full frames.
        QCOMPARE(form.CaptureBitmap.convertToFormat(QImage::Format_RGB32),
                 camera::ReadStillFrame(picture->file));
    }

    // Live localization with the character-row finder runs on the full-size frames too: once the
    // source's pairs come, its boxes over the preview are those of the menu command.
    void liveRowsOnTheFullSizeFrame() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString tried;
        const std::optional<FullSizeOnly> picture = PlateFoundOnlyAtFullSize(folder.path(), tried);
        QVERIFY2(picture, qPrintable("no drawing shows it: " + tried));
        PlateWindow window(picture->file);
        TForm1& form = *window.form;
        form.Live()->setManualRuns(true);
        form.Live()->start(*app::FindLiveLocalizer(QStringLiteral("character-rows")));
        QVERIFY(window.ready());

        std::vector<plate::Box> expected;
        for (const plate::Box& box : picture->fullBoxes)
            expected.push_back(plate::localize::PictureToFrame(box, picture->size.width(),
                                                               picture->size.height()));
        expected = app::ShownBoxes(expected);
        QVERIFY(!expected.empty());
        // The first frames may come before the first pair, and are localized at 384 x 288.
        QVERIFY(QTest::qWaitFor(
            [&] {
                form.Live()->runWaitingFrame();
                return form.Live()->overlay()->boxes() == expected;
            },
            20000));
        for (int run = 0; run < 3; ++run) {
            QVERIFY(QTest::qWaitFor([&] { return form.Live()->runWaitingFrame(); }, 20000));
            QCOMPARE(form.Live()->overlay()->boxes(), expected);
        }
        QVERIFY2(form.Live()->overlay()->status().startsWith(QStringLiteral("字元列  ")),
                 qPrintable(form.Live()->overlay()->status()));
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
