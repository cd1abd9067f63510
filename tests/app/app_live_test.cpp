// Live localization: the edge-density localizer against the engine, the runner's newest-frame
// rule, the frame rate, and the window with live localization on: boxes over the preview, and the
// menu command, its pictures and the saved files exactly as with it off. Runs are driven one by
// one (manual runs), so nothing here depends on timing.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

#include "app/Unit1.h"
#include "app/bitmap_pixels.h"
#include "app/live_localization.h"
#include "app/live_overlay.h"
#include "app/live_runner.h"
#include "app/localizer_choice.h"
#include "app/rate_meter.h"
#include "app/region_menu.h"
#include "camera/preview_widget.h"
#include "localize/edge_density_localizer.h"
#include "own_current_folder.h"
#include "plate/errors.h"
#include "plate/memory_host.h"
#include "recorded_errors.h"
#include "test_scene.h"

using camera::SourceChoice;
using camera::SourceKind;
using plate::ParameterField;

namespace {

const SourceChoice NoSource{SourceKind::None, 0, {}};

plate::ColorFrame ColorsOf(const QImage& image) {
    plate::ColorFrame colors;
    app::FrameColors(image, colors);
    return colors;
}

app::ParameterTexts DefaultTexts() {
    app::ParameterTexts parameters;
    for (ParameterField field : plate::AllParameterFields)
        parameters.text(field) = std::string(plate::DefaultText(field));
    return parameters;
}

// What the engine alone makes of the frame: its two windows, clipped (far corners exclusive),
// with their candidates' scores, dropping a candidate of score 0 as the overlay does.
std::vector<plate::Box> ReferenceBoxes(const QImage& frame,
                                       const std::map<ParameterField, std::string>& texts = {}) {
    struct Recorder : plate::StageObserver {
        plate::PlateCandidate best, second;
        plate::CandidateWindows windows;
        void candidatesDone(const std::int32_t*, const std::int32_t*,
                            const plate::PlateCandidate& b,
                            const plate::PlateCandidate& s) override {
            best = b;
            second = s;
        }
        void resultImageDone(const double*, const plate::CandidateWindows& w) override {
            windows = w;
        }
    } recorder;
    plate::LocalizationEngine engine(plate::Kernels::Reference);
    plate::MemoryHost host;
    host.source = ColorsOf(frame);
    for (const auto& [field, text] : texts) host.setText(field, text);
    engine.run(host, &recorder);
    std::vector<plate::Box> boxes;
    for (const auto& [window, candidate] : {std::pair{recorder.windows.first, recorder.best},
                                            std::pair{recorder.windows.second, recorder.second}}) {
        const plate::PixelWindow in = window.clippedToFrame();
        if (candidate.score > 0 && !in.empty())
            boxes.push_back(
                {int(in.x0), int(in.y0), int(in.x1) + 1, int(in.y1) + 1, double(candidate.score)});
    }
    return boxes;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The edge-density localizer as live localization shows it: its boxes of one frame, those the
// overlay draws.
class LiveEdgeDensity {
  public:
    std::vector<plate::Box> localize(const plate::ColorFrame& frame,
                                     const app::ParameterTexts& parameters) {
        localizer_.localizeFrame({frame, parameters}, found_);
        return app::ShownBoxes(found_.boxes());
    }

  private:
    plate::localize::EdgeDensityLocalizer localizer_;
    plate::localize::Localization found_;
};

// A localizer that reports which frame it saw: one box whose score is the frame's top-left red.
class RedProbe : public plate::localize::Localizer {
  public:
    RedProbe() : Localizer(1) {}
    plate::localize::Method method() const override { return plate::localize::Method::EdgeDensity; }
    int runs = 0;

  private:
    void findInFrame(const plate::localize::FrameInput& input,
                     plate::localize::Localization& out) override {
        ++runs;
        out.plates.push_back({{0, 0, 10, 10, double(plate::RedOf(input.frame[0]))}});
    }
    void findInPicture(const plate::localize::PictureInput&,
                       plate::localize::Localization&) override {
        throw std::logic_error("a probe of frames");
    }
};

// A window with its own engine, live runs driven by the test.
struct LiveWindow {
    explicit LiveWindow(bool liveOn) : form(std::make_unique<TForm1>(NoSource, engine)) {
        form->show();
        exposed = QTest::qWaitForWindowExposed(form.get());
        form->Live()->setManualRuns(true);
        form->Live()->toggleAction()->setChecked(liveOn);
    }
    plate::LocalizationEngine engine;
    std::unique_ptr<TForm1> form;
    bool exposed = false;
};

}  // namespace

class LiveTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName("plate-localizer");
        QLocale::setDefault(QLocale::c());
    }
    void init() {
        folder_ = std::make_unique<testing_app::OwnCurrentFolder>();
        QVERIFY(folder_->entered());
    }
    void cleanup() { folder_.reset(); }

    // ---- The localizer ---------------------------------------------------------------------

    void edgeDensityBoxesAreTheEngineWindows_data() {
        QTest::addColumn<QImage>("frame");
        QTest::newRow("street scene") << testing_app::MakeStreetScene(0);
        QTest::newRow("car moved") << testing_app::MakeStreetScene(4);
        QTest::newRow("uniform: no edges") << testing_app::MakeUniformFrame(qRgb(90, 90, 90));
    }
    void edgeDensityBoxesAreTheEngineWindows() {
        QFETCH(QImage, frame);
        LiveEdgeDensity localizer;
        const std::vector<plate::Box> expected = ReferenceBoxes(frame);
        QCOMPARE(localizer.localize(ColorsOf(frame), DefaultTexts()), expected);
        // Again on the same localizer (its host and planes reused): the same boxes.
        QCOMPARE(localizer.localize(ColorsOf(frame), DefaultTexts()), expected);
        if (QTest::currentDataTag() == QString("uniform: no edges"))
            QVERIFY(expected.empty());
        else
            QCOMPARE(expected.size(), std::size_t(2));
    }

    // The window's texts apply: a bad one stops the run with the engine's message, a changed
    // plate size changes the boxes.
    void edgeDensityTakesTheParameterTexts() {
        LiveEdgeDensity localizer;
        const plate::ColorFrame frame = ColorsOf(testing_app::MakeStreetScene(0));
        app::ParameterTexts bad = DefaultTexts();
        bad.text(ParameterField::Edit10) = "abc";
        try {
            localizer.localize(frame, bad);
            QFAIL("a bad text was taken");
        } catch (const plate::PlateError& error) {
            QCOMPARE(QString(error.what()), QString("'abc' is not a valid floating point value"));
        }
        app::ParameterTexts wide = DefaultTexts();
        wide.text(ParameterField::Edit4) = "120";
        const std::vector<plate::Box> boxes = localizer.localize(frame, wide);
        QCOMPARE(boxes,
                 ReferenceBoxes(testing_app::MakeStreetScene(0), {{ParameterField::Edit4, "120"}}));
        QVERIFY(boxes != ReferenceBoxes(testing_app::MakeStreetScene(0)));
        // A decimal comma where the settings say so.
        app::ParameterTexts comma = DefaultTexts();
        comma.text(ParameterField::Edit1) = "1,0";
        comma.conversion.decimalSeparator = ',';
        QCOMPARE(localizer.localize(frame, comma), ReferenceBoxes(testing_app::MakeStreetScene(0)));
    }

    // ---- The runner -----------------------------------------------------------------------

    // Frames offered while no run takes them replace one another: one run, on the newest.
    void runsOnlyTheNewestFrame() {
        auto probe = std::make_unique<RedProbe>();
        RedProbe* seen = probe.get();
        app::LiveRunner runner(std::move(probe), app::LiveRunner::Mode::Manual);
        QSignalSpy results(&runner, &app::LiveRunner::finished);
        QVERIFY(!runner.runWaitingFrame());
        for (int red : {10, 20, 30})
            runner.offer(testing_app::MakeUniformFrame(qRgb(red, 0, 0)), {});
        QVERIFY(runner.runWaitingFrame());
        QVERIFY(!runner.runWaitingFrame());
        QCOMPARE(seen->runs, 1);
        QCOMPARE(runner.skippedFrames(), quint64(2));
        QCOMPARE(results.count(), 1);
        const auto result = results.first().first().value<app::LiveResult>();
        QCOMPARE(result.boxes.size(), std::size_t(1));
        QCOMPARE(result.boxes[0].score, 30.0);
        QVERIFY(result.error.isEmpty());
        QVERIFY(result.runMilliseconds >= 0);
    }

    void reportsWhyARunStopped() {
        app::LiveRunner runner(std::make_unique<plate::localize::EdgeDensityLocalizer>(),
                               app::LiveRunner::Mode::Manual);
        QSignalSpy results(&runner, &app::LiveRunner::finished);
        app::ParameterTexts bad = DefaultTexts();
        bad.text(ParameterField::Edit2) = "5x";
        runner.offer(testing_app::MakeStreetScene(), bad);
        QVERIFY(runner.runWaitingFrame());
        const auto result = results.first().first().value<app::LiveResult>();
        QCOMPARE(result.error, QString("'5x' is not a valid integer value"));
        QVERIFY(result.boxes.empty());
    }

    // A smaller picture is taken as the preview shows it: from the top-left, black elsewhere.
    void framesSmallerThanThePreview() {
        QImage small(100, 50, QImage::Format_RGB32);
        small.fill(qRgb(1, 2, 3));
        plate::ColorFrame colors;
        app::FrameColors(small, colors);
        QCOMPARE(colors.size(), plate::PlaneSize);
        QCOMPARE(colors[plate::PixelIndex(99, 49)], plate::MakeColor(1, 2, 3));
        QCOMPARE(colors[plate::PixelIndex(100, 49)], plate::MakeColor(0, 0, 0));
        QCOMPARE(colors[plate::PixelIndex(99, 50)], plate::MakeColor(0, 0, 0));
    }

    // On the worker thread: one frame offered, one result, equal to the manual run's.
    void workerThreadDeliversOnTheGuiThread() {
        const QImage frame = testing_app::MakeStreetScene(1);
        app::LiveRunner runner(std::make_unique<plate::localize::EdgeDensityLocalizer>(),
                               app::LiveRunner::Mode::Thread);
        QSignalSpy results(&runner, &app::LiveRunner::finished);
        QThread* deliveredOn = nullptr;
        connect(&runner, &app::LiveRunner::finished, this,
                [&] { deliveredOn = QThread::currentThread(); });
        runner.offer(frame, DefaultTexts());
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, 20000);
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(results.first().first().value<app::LiveResult>().boxes, ReferenceBoxes(frame));
        QVERIFY(!runner.runWaitingFrame());  // the worker took it
    }

    // ---- Frames per second -------------------------------------------------------------------

    void rateOverTheLastSecond_data() {
        QTest::addColumn<QList<int>>("moments");  // milliseconds
        QTest::addColumn<double>("rate");
        QTest::newRow("none") << QList<int>{} << 0.0;
        QTest::newRow("one") << QList<int>{0} << 0.0;
        QTest::newRow("every 40 ms") << QList<int>{0, 40, 80, 120, 160} << 25.0;
        QTest::newRow("older than a second drop out")
            << QList<int>{0, 500, 2000, 2100, 2200, 2300} << 10.0;
        QTest::newRow("one every two seconds") << QList<int>{0, 2000, 4000} << 0.5;
    }
    void rateOverTheLastSecond() {
        QFETCH(QList<int>, moments);
        QFETCH(double, rate);
        app::RateMeter meter;
        const app::RateMeter::Clock::time_point zero{};
        for (int ms : moments) meter.add(zero + std::chrono::milliseconds(ms));
        QCOMPARE(meter.rate(), rate);
    }

    // ---- The window ------------------------------------------------------------------------

    void offAtStartAndMenusAsDesigned() {
        plate::LocalizationEngine engine;
        TForm1 form(NoSource, engine);
        app::LiveLocalization* live = form.Live();
        QVERIFY(live);
        QVERIFY(!live->isOn());
        QVERIFY(!live->toggleAction()->isChecked());
        QVERIFY(live->overlay()->isHidden());
        QCOMPARE(live->toggleAction()->text(), QString("即時局部化"));
        QVERIFY(live->toggleAction()->isCheckable());
        QCOMPARE(live->toggleAction()->shortcut(), QKeySequence("Ctrl+Shift+L"));
        QCOMPARE(live->localizerMenu()->title(), QString("局部化方法"));
        const QList<QAction*> choices = live->localizerMenu()->actions();
        QCOMPARE(choices.size(), qsizetype(app::LiveLocalizers().size()));
        QCOMPARE(choices.first()->text(), QString("邊緣密度"));
        QVERIFY(choices.first()->isChecked());
        // The panel's context menu holds both (and the readings' region), and so does "車牌辨識"
        // after its designed command and the character-row command; the menu bar keeps its two
        // designed menus.
        QCOMPARE(form.Panel1->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(form.Panel1->actions(),
                 (QList<QAction*>{live->toggleAction(), live->localizerMenu()->menuAction(),
                                  form.Regions->menu()->menuAction()}));
        QCOMPARE(form.MainMenu1->actions().size(), 2);
        const QList<QAction*> commands = form.N1->actions();
        QCOMPARE(commands.size(), 6);
        QCOMPARE(commands[0], form.N2);
        QCOMPARE(commands[1], form.CharacterRows);
        QVERIFY(commands[2]->isSeparator());
        QCOMPARE(commands[3], live->toggleAction());
        QCOMPARE(commands[4], live->localizerMenu()->menuAction());
        QCOMPARE(commands[5], form.Regions->menu()->menuAction());
    }

    void shortcutTurnsItOnAndOff() {
        LiveWindow window(false);
        TForm1& form = *window.form;
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(form.Live()->isOn());
        QVERIFY(form.Live()->overlay()->isVisible());
        QCOMPARE(window.engine.stage(), plate::RunStage::Idle);  // not the menu command
        QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!form.Live()->isOn());
        QVERIFY(form.Live()->overlay()->isHidden());
    }

    // Every frame shown goes to the live run; its boxes are drawn over the preview, on the
    // screen, and the corner says the rate and the run's time.
    void drawsTheBoxesOverThePreview() {
        testing_app::RecordedErrors errors;
        LiveWindow window(true);
        TForm1& form = *window.form;
        QVERIFY(window.exposed);
        const QImage frame = testing_app::MakeStreetScene(0);
        form.CaptureWindow->showFrame(frame);
        QVERIFY(form.Live()->runWaitingFrame());
        const std::vector<plate::Box> expected = ReferenceBoxes(frame);
        QCOMPARE(form.Live()->overlay()->boxes(), expected);
        const QString status = form.Live()->overlay()->status();
        // The localizer by name, then every number in the one format: two decimals.
        QVERIFY2(QRegularExpression("^邊緣密度  [0-9]+\\.[0-9]{2} fps  [0-9]+\\.[0-9]{2} ms$")
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));

        // On the screen, over the panel: the best box's outline in its colour, the frame inside.
        QCoreApplication::processEvents();
        const QImage shown = form.centralWidget()->grab(form.Panel1->geometry()).toImage();
        const plate::Box& best = expected[0];
        const QPoint edge(best.x0, (best.y0 + best.y1) / 2);
        QCOMPARE(QColor(shown.pixel(edge)), app::LiveOverlay::BestColor());
        const QPoint inside(best.x0 + 10, (best.y0 + best.y1) / 2);
        QCOMPARE(shown.pixel(inside), frame.pixel(inside));
        QCOMPARE(errors.texts, QStringList());

        // The source ends: the boxes go with the picture.
        form.CaptureWindow->clearFrame();
        QVERIFY(form.Live()->overlay()->boxes().empty());
    }

    // A bad text shows its message in the corner, not in a message box at every frame.
    void stoppedRunsSayWhyInTheCorner() {
        testing_app::RecordedErrors errors;
        LiveWindow window(true);
        TForm1& form = *window.form;
        form.Edit11->setText("x");
        form.CaptureWindow->showFrame(testing_app::MakeStreetScene(0));
        QVERIFY(form.Live()->runWaitingFrame());
        QCOMPARE(form.Live()->overlay()->status(),
                 QString("'x' is not a valid floating point value"));
        QVERIFY(form.Live()->overlay()->boxes().empty());
        QCOMPARE(errors.texts, QStringList());
    }

    void runsTheNewestShownFrame() {
        LiveWindow window(true);
        TForm1& form = *window.form;
        for (int variant : {0, 1, 2, 3})
            form.CaptureWindow->showFrame(testing_app::MakeStreetScene(variant));
        QVERIFY(form.Live()->runWaitingFrame());
        QVERIFY(!form.Live()->runWaitingFrame());
        QCOMPARE(form.Live()->runner()->skippedFrames(), quint64(3));
        QCOMPARE(form.Live()->overlay()->boxes(), ReferenceBoxes(testing_app::MakeStreetScene(3)));
    }

    // The menu command's grab, its two pictures, the planes that the measurement reads and the
    // saved files are the same with live localization on (boxes drawn) and off.
    void menuCommandAndSavesUnchangedByLive() {
        QByteArray files[2][2];
        QImage capture[2], image1[2], image2[2];
        plate::DoublePlane gray[2];
        for (bool on : {false, true}) {
            testing_app::RecordedErrors errors;
            LiveWindow window(on);
            TForm1& form = *window.form;
            form.CaptureWindow->showFrame(testing_app::MakeStreetScene(1));
            if (on) {
                QVERIFY(form.Live()->runWaitingFrame());
                QVERIFY(!form.Live()->overlay()->boxes().empty());
                // The live runs have an engine of their own: the window's has not run yet.
                QCOMPARE(window.engine.stage(), plate::RunStage::Idle);
            }
            QCoreApplication::processEvents();
            form.N2->trigger();
            form.Bmp1->trigger();
            QCOMPARE(errors.texts, QStringList());
            capture[on] = form.CaptureBitmap;
            image1[on] = form.Image1->picture();
            image2[on] = form.Image2->picture();
            gray[on] = window.engine.GrayPlane();
            files[on][0] = ReadAll(QStringLiteral("原始.bmp"));
            files[on][1] = ReadAll(QStringLiteral("運算.bmp"));
            QVERIFY(QFile::remove(QStringLiteral("原始.bmp")) &&
                    QFile::remove(QStringLiteral("運算.bmp")));
        }
        QCOMPARE(capture[1], capture[0]);
        QCOMPARE(capture[1],
                 testing_app::MakeStreetScene(1).convertToFormat(QImage::Format_RGB888));
        QCOMPARE(image1[1], image1[0]);
        QCOMPARE(image2[1], image2[0]);
        QVERIFY(gray[1] == gray[0]);
        QCOMPARE(files[1][0], files[0][0]);
        QCOMPARE(files[1][1], files[0][1]);
        QCOMPARE(files[1][1].size(), 331830);
    }

    // Turning it on with the localizer of a command-line key checks that localizer.
    void startsWithTheChosenLocalizer() {
        LiveWindow window(false);
        app::LiveLocalization& live = *window.form->Live();
        const app::LocalizerOption* option = app::FindLiveLocalizer("edge-density");
        QVERIFY(option);
        live.start(*option);
        QVERIFY(live.isOn());
        QVERIFY(live.toggleAction()->isChecked());
        QCOMPARE(live.localizerMenu()->actions().first()->isChecked(), true);
        QVERIFY(!app::FindLiveLocalizer("no-such-localizer"));
    }

    // The real thing: the moving test pattern, runs on the worker thread, and the window closed
    // while frames and runs are under way.
    void closingWhileLiveRuns() {
        testing_app::RecordedErrors errors;
        plate::LocalizationEngine engine;
        auto form = std::make_unique<TForm1>(SourceChoice{SourceKind::TestPattern, 0, {}}, engine);
        form->show();
        form->Live()->toggleAction()->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Live()->overlay()->status().isEmpty(), 20000);
        QVERIFY2(form->Live()->overlay()->status().endsWith(" ms"),
                 qPrintable(form->Live()->overlay()->status()));
        form->close();
        form.reset();
        QTest::qWait(100);  // results posted before the close go nowhere
        QCOMPARE(errors.texts, QStringList());
        QCOMPARE(engine.stage(), plate::RunStage::Idle);
    }

  private:
    std::unique_ptr<testing_app::OwnCurrentFolder> folder_;
};

QTEST_MAIN(LiveTest)
#include "app_live_test.moc"
