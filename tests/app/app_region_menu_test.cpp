// The region of the window's readings: "地區格式" in "車牌辨識" and in the preview's context menu,
// and --region / --model on the command line.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/image_view.h"
#include "app/live_localization.h"
#include "app/live_overlay.h"
#include "app/live_runner.h"
#include "app/localizer_choice.h"
#include "app/region_menu.h"
#include "app/window_reading.h"
#include "camera/preview_widget.h"
#include "camera/source_choice.h"
#include "recorded_errors.h"

namespace {

// A grey frame with one light plate reading "KA4821": two letters and four digits, a format of
// the eu region file ("LL DDDD") and of none of br's ("LLL-DDDD", "LLL D L DD").
QImage PlateFrame() {
    QImage frame(384, 288, QImage::Format_RGB888);
    frame.fill(QColor(90, 95, 100));
    QPainter painter(&frame);
    const QRect plate(150, 190, 120, 30);
    painter.fillRect(plate, QColor(235, 235, 225));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    font.setPixelSize(plate.height() * 3 / 4);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(plate, Qt::AlignCenter, QStringLiteral("KA4821"));
    return frame;
}

struct PlateWindow {
    PlateWindow() {
        const QString file = folder.filePath(QStringLiteral("plate.png"));
        saved = folder.isValid() && PlateFrame().save(file);
        form = std::make_unique<TForm1>(camera::ParseSourceChoice(file), engine);
        form->show();
    }
    bool ready() {
        return saved &&
               QTest::qWaitFor([&] { return !form->CaptureWindow->frame().isNull(); }, 20000);
    }
    QTemporaryDir folder;
    bool saved = false;
    plate::LocalizationEngine engine;
    std::unique_ptr<TForm1> form;
};

// The confidence at the end of a box label ("3.12  KA4821 0.89"), or -1 without a reading.
double LabelConfidence(const QString& label) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("  KA4821 ([01]\\.[0-9]{2})$")).match(label);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The best box's label after "字元列局部化".
QString MenuCommandLabel(TForm1& form) {
    form.CharacterRows->trigger();
    const auto& boxes = form.Image1->labelledBoxes();
    return boxes.empty() ? QString() : boxes.front().label;
}

// The best box's label after the next live run.
QString LiveLabel(TForm1& form) {
    // A run of a frame offered before the region changed may be waiting: it is dropped with the
    // runner it was offered to, so any run now is of the new runner.
    if (!QTest::qWaitFor([&] { return form.Live()->runWaitingFrame(); }, 20000)) return {};
    const auto& boxes = form.Live()->overlay()->labelledBoxes();
    return boxes.empty() ? QString() : boxes.front().label;
}

}  // namespace

class RegionMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { app::SetWindowRegion({}); }

    // The menu follows the live commands in "車牌辨識" and sits in the preview's context menu:
    // none, then the region files beside the model, none checked at start.
    void listsNoneAndTheRegionFiles() {
        plate::LocalizationEngine engine;
        TForm1 form(camera::SourceChoice{camera::SourceKind::None, 0, {}}, engine);
        QVERIFY(form.Regions);
        QMenu* menu = form.Regions->menu();
        QCOMPARE(menu->title(), QStringLiteral("地區格式"));
        QCOMPARE(form.N1->actions().last(), menu->menuAction());
        QCOMPARE(form.Panel1->actions().last(), menu->menuAction());
        QStringList texts;
        for (QAction* choice : menu->actions()) texts << choice->text();
        QCOMPARE(texts, (QStringList{"無", "br", "eu", "us"}));
        QVERIFY(menu->actions().first()->isChecked());
        QVERIFY(menu->isEnabled());
        QCOMPARE(app::WindowReading().region, std::string());
    }

    // Choosing a region changes the reading options of the localizers that both commands make:
    // the live runner is made again with it, and "字元列局部化" reads with it. "KA4821" fits no
    // format of br, so br lowers its confidence; it fits eu's "LL DDDD".
    void choosingARegionChangesBothReadings() {
        testing_app::RecordedErrors errors;
        PlateWindow window;
        TForm1& form = *window.form;
        form.Live()->setManualRuns(true);
        form.Live()->start(*app::FindLiveLocalizer(QStringLiteral("character-rows")));
        QVERIFY(window.ready());
        QCOMPARE(form.Live()->runner()->localizer().reading().region, std::string());
        const double menuNone = LabelConfidence(MenuCommandLabel(form));
        const double liveNone = LabelConfidence(LiveLabel(form));
        QVERIFY2(menuNone > 0.5, qPrintable(MenuCommandLabel(form)));
        QCOMPARE(liveNone, menuNone);

        form.Regions->choice(QStringLiteral("br"))->trigger();
        QCOMPARE(errors.texts, QStringList());
        QCOMPARE(app::WindowReading().region, std::string("br"));
        QVERIFY(form.Regions->choice(QStringLiteral("br"))->isChecked());
        QVERIFY(form.Live()->isOn());
        QCOMPARE(form.Live()->runner()->localizer().reading().region, std::string("br"));
        const double menuBr = LabelConfidence(MenuCommandLabel(form));
        const double liveBr = LabelConfidence(LiveLabel(form));
        QVERIFY2(menuBr >= 0 && menuBr < menuNone, qPrintable(MenuCommandLabel(form)));
        QCOMPARE(liveBr, menuBr);

        form.Regions->choice(QStringLiteral("eu"))->trigger();
        QCOMPARE(form.Live()->runner()->localizer().reading().region, std::string("eu"));
        QVERIFY(LabelConfidence(MenuCommandLabel(form)) >= menuNone);

        form.Regions->choice(QString())->trigger();
        QCOMPARE(form.Live()->runner()->localizer().reading().region, std::string());
        QCOMPARE(LabelConfidence(MenuCommandLabel(form)), menuNone);
        QCOMPARE(errors.texts, QStringList());
    }

    // The command line's region is checked at start and in the menu; a region file elsewhere is
    // listed as given.
    void startsWithTheCommandLineRegion() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath("digits.txt");
        QFile region(file);
        QVERIFY(region.open(QIODevice::WriteOnly));
        region.write("DDDDDD\n");
        region.close();
        const app::CommandLine line = app::ParseCommandLine({"--source=none", "--region", file});
        QCOMPARE(line.action, app::CommandLine::Action::Run);
        QVERIFY(line.reading);
        QCOMPARE(line.reading->region, file.toStdString());
        app::SetWindowReading(*line.reading);
        plate::LocalizationEngine engine;
        TForm1 form(line.source, engine);
        QAction* choice = form.Regions->choice(file);
        QVERIFY(choice);
        QVERIFY(choice->isChecked());
        QCOMPARE(form.Regions->menu()->actions().last(), choice);
    }

    // A region file that was broken after the menu listed it: the error is shown, and the
    // choice and the reading stay as they were.
    void aBrokenRegionKeepsTheChoice() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath("broken.txt");
        QFile region(file);
        QVERIFY(region.open(QIODevice::WriteOnly));
        region.write("LLL\n");
        region.close();
        app::SetWindowRegion(file.toStdString());
        plate::LocalizationEngine engine;
        TForm1 form(camera::SourceChoice{camera::SourceKind::None, 0, {}}, engine);
        form.Regions->choice(QString())->trigger();  // none
        QVERIFY(region.open(QIODevice::WriteOnly));
        region.write("LQ\n");
        region.close();
        testing_app::RecordedErrors errors;
        form.Regions->choice(file)->trigger();
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY2(errors.texts[0].contains(file + ":1: 'Q'"), qPrintable(errors.texts[0]));
        QVERIFY(form.Regions->choice(QString())->isChecked());
        QCOMPARE(app::WindowReading().region, std::string());
    }

    void commandLineReading_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("a region by its name") << QStringList{"--region=us"} << "";
        QTest::newRow("the model by its path")
            << QStringList{"--model",
                           QString::fromStdString(plate::localize::ResolveModelPath({}).string())}
            << "";
        QTest::newRow("unknown region")
            << QStringList{"--region=xx"} << "--region=xx: no region \"xx\": no file xx.txt in ";
        QTest::newRow("model not there")
            << QStringList{"--model=/no/such/reader.onnx", "--region=us"} << "/no/such/reader.onnx";
        QTest::newRow("empty region") << QStringList{"--region="} << "--region needs a region";
        QTest::newRow("empty model") << QStringList{"--model="} << "--model needs a path";
        QTest::newRow("model without value") << QStringList{"--model"} << "--model needs a value";
    }
    void commandLineReading() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const app::CommandLine line = app::ParseCommandLine(arguments);
        if (error.isEmpty()) {
            QCOMPARE(line.action, app::CommandLine::Action::Run);
            QVERIFY(line.reading && line.reading->read);
            QVERIFY(std::filesystem::is_regular_file(line.reading->model));
        } else {
            QCOMPARE(line.action, app::CommandLine::Action::Refuse);
            QVERIFY2(line.error.contains(error), qPrintable(line.error));
        }
    }

    // The executable: a region that cannot be loaded is its one line and the hint, exit status 2,
    // before any window opens; the line names the regions there are.
    void badRegionStopsAtStart() {
        QProcess program;
        program.start(PLATE_LOCALIZER_EXECUTABLE, {"--source=none", "--region=xx"});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n');
        lines.removeIf([](const QString& line) {
            return !line.startsWith("plate-localizer: ") && !line.startsWith("Try ");
        });
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("plate-localizer: --region=xx: no region \"xx\""),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith("the regions there are br eu us"), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("Try 'plate-localizer --help' for the options."));
    }
};

QTEST_MAIN(RegionMenuTest)
#include "app_region_menu_test.moc"
