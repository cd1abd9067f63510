// The main window end to end on Qt's offscreen platform: its layout and texts, runs from the menu
// on the picture that the panel shows, errors in the message box, saving and the measurement tool.
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <map>
#include <memory>

#include "app/Unit1.h"
#include "app/bitmap_pixels.h"
#include "app/bmp_writer.h"
#include "camera/preview_widget.h"
#include "own_current_folder.h"
#include "plate/errors.h"
#include "plate/luminance.h"
#include "plate/memory_host.h"
#include "recorded_errors.h"
#include "test_scene.h"

using camera::SourceChoice;
using camera::SourceKind;
using plate::ParameterField;

// Opens the real main window, feeds its preview with frames, triggers its menu actions and
// compares the pictures, texts, files and engine planes that result. Most tests call showFrame on
// CaptureWindow, then N2 to grab and process, then Bmp1 to save. Expected results come from
// RunReference, which gives the same frame to a second engine without a window. Error messages are
// collected by RecordedErrors, which is created before the window where a test checks them.
// ParameterField is registered here because the bad-text table carries it as a column.
Q_DECLARE_METATYPE(plate::ParameterField)

namespace {

constexpr int ArrivalTimeoutMs = 20000;
// A relative name, so the file lands in the current folder that init set up for the test.
const QString CaptureFile = QStringLiteral("原始.bmp");
const QString ResultFile = QStringLiteral("運算.bmp");

// A window with an engine of its own, so that every test starts from fresh planes.
struct OpenWindow {
    // Shows the window and waits until it is exposed. The outcome is only stored; tests that
    // depend on visible controls check it themselves.
    explicit OpenWindow(const SourceChoice& source)
        : form(std::make_unique<TForm1>(source, engine)) {
        form->show();
        exposed = QTest::qWaitForWindowExposed(form.get());
    }
    // Declared before form because the form is built with a reference to it. Members are destroyed
    // in reverse order, so the form also goes before its engine.
    plate::LocalizationEngine engine;
    std::unique_ptr<TForm1> form;
    bool exposed = false;
};

const SourceChoice NoSource{SourceKind::None, 0, {}};

QImage Rgb888(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }

// Brings a picture into the type of MemoryHost's source and result, so both can be compared with
// ==. The buffer holds PlaneSize pixels whatever the picture's size, so callers pass frame-sized
// pictures.
plate::ColorFrame ColorsOf(const QImage& image) {
    plate::ColorFrame colors(plate::PlaneSize);
    app::ReadFrameColors(Rgb888(image), colors.data());
    return colors;
}

// The engine alone on a frame in memory: what the window must show for that frame.
struct ReferenceRun {
    // Kept after the run, so that tests can compare its planes with those of the window's engine,
    // also after a run that stopped.
    plate::LocalizationEngine engine;
    plate::MemoryHost host;
    QString error;
};
// Only the fields named in texts are set; the others keep what a new MemoryHost holds. A
// PlateError ends up as text in error instead of leaving the function, so a test can compare a
// stopped run as well. An empty error means that the run completed.
std::unique_ptr<ReferenceRun> RunReference(const QImage& frame,
                                           const std::map<ParameterField, QString>& texts = {}) {
    auto run = std::make_unique<ReferenceRun>();
    run->host.source = ColorsOf(frame);
    for (const auto& [field, text] : texts) run->host.setText(field, text.toStdString());
    try {
        run->engine.run(run->host);
    } catch (const plate::PlateError& error) {
        run->error = QString::fromUtf8(error.what());
    }
    return run;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing file or one that is not a BMP gives a null image, not an error, so callers find out
// through the size or picture comparison.
QImage ReadBmp(const QString& path) {
    QImage image;
    image.loadFromData(ReadAll(path), "BMP");
    return Rgb888(image);
}

// QImage equality covers size and format as well as pixels, so the picture must be in the format
// that WhiteBitmap uses.
bool AllWhite(const QImage& image) {
    return image == app::WhiteBitmap(image.width(), image.height());
}

// Two frames that differ everywhere the car is; a run finds edges in both.
QImage FrameA() { return testing_app::MakeStreetScene(0); }
QImage FrameB() { return testing_app::MakeStreetScene(3); }

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The message box caption is this name, as badParameterText checks.
        QCoreApplication::setApplicationName("plate-localizer");
        // Floating-point texts follow the user's number format; the tests pin the C one.
        QLocale::setDefault(QLocale::c());
        QVERIFY(pictures_.isValid());
        // PNG keeps every pixel, so a run on this file can be compared exactly with FrameA.
        scenePath_ = testing_app::SavePng(FrameA(), pictures_.path(), "scene.png");
        QVERIFY(!scenePath_.isEmpty());
    }
    // Each test saves into an empty current folder of its own.
    void init() {
        // QtTest calls init before each row of a table too, so files saved by one row are never
        // seen by the next.
        folder_ = std::make_unique<testing_app::OwnCurrentFolder>();
        QVERIFY(folder_->entered());
    }
    // Also called after a failed test, so its folder does not stay current for the following one.
    void cleanup() { folder_.reset(); }

    // ---- Start and layout -------------------------------------------------------------------

    void controlGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // Laid out around the frame size.
        QTest::newRow("Panel1") << "Panel1" << QRect(136, 32, 384, 288);
        QTest::newRow("Image2") << "Image2" << QRect(550, 32, 384, 288);
        QTest::newRow("Image1") << "Image1" << QRect(136, 348, 384, 288);
        QTest::newRow("Label3") << "Label3" << QRect(550, 16, 44, 13);
        QTest::newRow("Label4") << "Label4" << QRect(136, 335, 37, 13);
        // Each of the three large bevels surrounds its picture by 10 pixels left and right, 8
        // above and 12 below. Here 136 - 10 = 126, 32 - 8 = 24, 384 + 20 = 404 and 288 + 20 = 308.
        // Moving or resizing a picture means moving its bevel too.
        QTest::newRow("Bevel1") << "Bevel1" << QRect(126, 24, 404, 308);
        QTest::newRow("Bevel2") << "Bevel2" << QRect(540, 24, 404, 308);
        QTest::newRow("Bevel3") << "Bevel3" << QRect(126, 340, 404, 308);
        // Nothing else moves.
        QTest::newRow("Label7") << "Label7" << QRect(56, 104, 15, 13);
        QTest::newRow("Label9") << "Label9" << QRect(8, 152, 17, 13);
        QTest::newRow("Label10") << "Label10" << QRect(72, 152, 14, 13);
        QTest::newRow("Bevel4") << "Bevel4" << QRect(0, 32, 121, 33);
        QTest::newRow("Bevel5") << "Bevel5" << QRect(0, 88, 121, 33);
        QTest::newRow("Bevel6") << "Bevel6" << QRect(0, 144, 121, 33);
        QTest::newRow("Bevel7") << "Bevel7" << QRect(0, 200, 121, 33);
        QTest::newRow("Label2") << "Label2" << QRect(136, 16, 62, 13);
        QTest::newRow("Label1") << "Label1" << QRect(8, 24, 69, 13);
        QTest::newRow("Label5") << "Label5" << QRect(8, 80, 91, 13);
        QTest::newRow("Label8") << "Label8" << QRect(8, 136, 80, 13);
        QTest::newRow("Label13") << "Label13" << QRect(8, 192, 102, 13);
        QTest::newRow("Edit1") << "Edit1" << QRect(8, 40, 105, 21);
        QTest::newRow("Edit2") << "Edit2" << QRect(8, 96, 25, 21);
        QTest::newRow("Edit3") << "Edit3" << QRect(88, 96, 25, 21);
        QTest::newRow("Edit4") << "Edit4" << QRect(32, 152, 25, 21);
        QTest::newRow("Edit5") << "Edit5" << QRect(88, 152, 25, 21);
        QTest::newRow("Edit10") << "Edit10" << QRect(8, 208, 25, 21);
        QTest::newRow("Edit11") << "Edit11" << QRect(88, 208, 25, 21);
    }
    // Client-area pixels: positions in the area below the menu bar.
    void controlGeometry() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        OpenWindow window(NoSource);
        QVERIFY(window.exposed);
        // Looks the control up by its object name, so the form has to give each control a name
        // equal to the one in the table.
        auto* control = window.form->findChild<QWidget*>(name);
        QVERIFY(control);
        // geometry() is relative to the parent. Only with the central widget as parent are the
        // table's numbers positions below the menu bar.
        QCOMPARE(control->parentWidget(), window.form->centralWidget());
        QCOMPARE(control->geometry(), geometry);
        // Visible only if all its parents are shown too, which is why exposure is checked first.
        QVERIFY(control->isVisible());
    }

    void designedTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const std::pair<const char*, const char*> rows[] = {{"Label7", " to "},
                                                            {"Label9", "W="},
                                                            {"Label10", "H="},
                                                            {"Label2", "Camera print:"},
                                                            {"Label3", "Location:"},
                                                            {"Label4", "Capture"},
                                                            {"Label1", "Sobal range :  "},
                                                            {"Label5", "Backgrounp range "},
                                                            {"Label8", "license plate size"},
                                                            {"Label13", "Standard-Coefficient: "},
                                                            {"Panel1", "Panel1"},
                                                            {"Edit1", "1.0"},
                                                            {"Edit2", "10"},
                                                            {"Edit3", "56"},
                                                            {"Edit4", "80"},
                                                            {"Edit5", "20"},
                                                            {"Edit10", "20"},
                                                            {"Edit11", "3"}};
        // The columns are declared as QString; QtTest converts the const char* values when they
        // are added to the row.
        for (const auto& [name, text] : rows) QTest::newRow(name) << name << text;
    }
    void designedTexts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        OpenWindow window(NoSource);
        QWidget* control = window.form->findChild<QWidget*>(name);
        QVERIFY(control);
        // Edit fields are checked for their text alone; the fitting checks below are for labels.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->text(), text);
            return;
        }
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // The label is as large as designed and its text fits in it.
        const QFontMetrics metrics(label->font());
        // Trailing spaces count in the advance, so "Sobal range :  " has to fit into 69 + 1 pixels
        // with both of them. The extra pixel allows for rounding in the font metrics.
        QVERIFY2(metrics.horizontalAdvance(text) <= label->width() + 1,
                 qPrintable(QString::number(metrics.horizontalAdvance(text))));
        QVERIFY(metrics.height() <= label->height());
    }

    // The window stands where it was designed until the program fits it to the screen.
    void designedPositionAndSize() {
        plate::LocalizationEngine engine;
        // Built directly and never shown, unlike in OpenWindow, so nothing that happens on showing
        // can move or resize it.
        TForm1 form(NoSource, engine);
        QCOMPARE(form.pos(), QPoint(25, 183));
        QCOMPARE(form.size(), QSize(1028, 682));
    }

    void captionAndMenu() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        QCOMPARE(form.windowTitle(), QString("Form1"));
        QCOMPARE(form.menuBar(), form.MainMenu1);
        const QList<QAction*> bar = form.MainMenu1->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0], form.N1->menuAction());
        QCOMPARE(bar[1], form.N3->menuAction());
        QCOMPARE(form.N1->title(), QString("車牌辨識"));
        QCOMPARE(form.N3->title(), QString("儲存"));
        // Commands added beside the designed one follow it.
        QCOMPARE(form.N1->actions().value(0), form.N2);
        // The whole list is compared here, so a second save command would fail this line, while N1
        // above only has to begin with N2.
        QCOMPARE(form.N3->actions(), QList<QAction*>{form.Bmp1});
        QCOMPARE(form.N2->text(), QString("車牌局部化"));
        QCOMPARE(form.Bmp1->text(), QString("(*).Bmp"));
        // Shortcuts that the menu shows beside the commands.
        QCOMPARE(form.N2->shortcut(), QKeySequence("Ctrl+L"));
        QCOMPARE(form.Bmp1->shortcut(), QKeySequence("Ctrl+S"));
        QVERIFY(form.N2->isShortcutVisibleInContextMenu() || !form.N2->shortcut().isEmpty());
    }

    void tabOrderFollowsTheFields() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        const QList<QWidget*> order = {form.Edit1, form.Edit2,  form.Edit3, form.Edit4,
                                       form.Edit5, form.Edit10, form.Edit11};
        form.Edit1->setFocus();
        // Focus may arrive only after events have been processed, so this waits instead of
        // comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
        for (int i = 1; i < order.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each step continues from the
            // last. One field out of order fails at its own index.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    void stateRightAfterStart() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        // The global pointer follows the open window; closingWhileThePreviewRuns checks that it is
        // null again afterwards.
        QCOMPARE(Form1, &form);
        QCOMPARE(form.CaptureBitmap.size(), QSize(384, 288));
        QCOMPARE(form.CaptureBitmap.format(), QImage::Format_RGB888);
        // White from the start, so a save before any run has a full picture to write.
        QVERIFY(AllWhite(form.CaptureBitmap));
        QCOMPARE(form.CaptureBitmap.size(), form.Panel1->size());
        // Neither image box holds a picture yet, although both files can already be saved at this
        // point.
        QVERIFY(!form.Image1->hasPicture());
        QVERIFY(!form.Image2->hasPicture());
        // The capture window covers the panel exactly.
        QVERIFY(form.CaptureWindow);
        // As a child of Panel1 it covers the panel while shown, and leaves the panel's face to be
        // grabbed while hidden.
        QCOMPARE(form.CaptureWindow->parentWidget(), static_cast<QWidget*>(form.Panel1));
        QCOMPARE(form.CaptureWindow->geometry(), QRect(0, 0, 384, 288));
        QCOMPARE(form.CaptureWindow->geometry(), form.Panel1->rect());
    }

    // ---- Runs ----------------------------------------------------------------------------

    // The still picture travels through the shared reader into the preview; the menu command grabs
    // exactly that and shows what the engine gives for it.
    void runFromMenuShowsTheEngineResult() {
        testing_app::RecordedErrors errors;
        OpenWindow window(camera::ParseSourceChoice(scenePath_));
        TForm1& form = *window.form;
        // The file is delivered asynchronously. Triggering the run before the first frame is there
        // would not process the scene.
        QTRY_VERIFY_WITH_TIMEOUT(!form.CaptureWindow->frame().isNull(), ArrivalTimeoutMs);

        form.N2->trigger();
        QCOMPARE(errors.texts, QStringList());
        QCOMPARE(window.engine.stage(), plate::RunStage::Completed);
        QCOMPARE(form.CaptureBitmap, Rgb888(FrameA()));
        QCOMPARE(form.Image1->picture(), form.CaptureBitmap);

        const auto reference = RunReference(FrameA());
        QCOMPARE(reference->error, QString());
        // Compared exactly, with no tolerance: the same engine code on the same frame has to give
        // the same pixels.
        QVERIFY(ColorsOf(form.Image2->picture()) == reference->host.resultImage);
        QVERIFY(window.engine.GrayPlane() == reference->engine.GrayPlane());
        // The planes are compared too, because a difference in intermediate values need not be
        // visible in the result picture.
        QVERIFY(window.engine.WorkPlane() == reference->engine.WorkPlane());
        QVERIFY(!AllWhite(form.Image2->picture()));  // the candidate windows show the frame

        // Once more on the same frame: the same pictures, bit for bit.
        const QImage first = form.Image2->picture();
        // The second run starts with planes that the first has filled, so a run that depended on
        // leftovers would differ here.
        form.N2->trigger();
        QCOMPARE(form.Image2->picture(), first);
        QCOMPARE(errors.texts, QStringList());
    }

    void shortcutStartsARun() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.activateWindow();
        // A shortcut is delivered only to the active window, so the key press has to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.CaptureWindow->showFrame(FrameB());
        QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
        // Image1 is filled only by a run, so its picture alone proves that the shortcut reached
        // the command.
        QCOMPARE(form.Image1->picture(), Rgb888(FrameB()));
    }

    // Without a picture source the panel's own face is grabbed and processed.
    void runWithoutSourceProcessesThePanelFace() {
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        QVERIFY(form.CaptureWindow->isHidden());
        form.N2->trigger();
        QCOMPARE(errors.texts, QStringList());
        QCOMPARE(window.engine.stage(), plate::RunStage::Completed);
        const QImage& face = form.CaptureBitmap;
        QVERIFY(!AllWhite(face));
        // The raised edge is light at the top left and dark at the bottom right, which shows that
        // the panel's frame was grabbed along with its inside.
        QVERIFY(qGray(face.pixel(0, 0)) > qGray(face.pixel(383, 287)));  // raised edge
        // A point away from both the edge and the caption in the middle, where the plain window
        // colour shows.
        QCOMPARE(face.pixel(192, 60), form.palette().window().color().rgb());
        // The reference gets the grabbed face itself, because its exact pixels depend on style and
        // font and cannot be written down here.
        const auto reference = RunReference(face);
        QVERIFY(ColorsOf(form.Image2->picture()) == reference->host.resultImage);
    }

    void failingDeviceLeavesThePanelFace() {
        testing_app::RecordedErrors errors;
        // A device number that is expected not to exist, so that opening it fails.
        OpenWindow window({SourceKind::Device, 99, {}});
        TForm1& form = *window.form;
        // Gives the failure time to arrive; there is no frame to wait for in this case.
        QTest::qWait(300);
        QVERIFY(form.CaptureWindow->isHidden());
        form.N2->trigger();
        QCOMPARE(window.engine.stage(), plate::RunStage::Completed);
        // A device that cannot be opened must not bring up a message box, neither at the start nor
        // in the run.
        QCOMPARE(errors.texts, QStringList());
    }

    void badParameterText_data() {
        QTest::addColumn<ParameterField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("grabbed");  // the run stopped after taking the new frame
        // Edit10 and Edit11 are read before the frame is grabbed, so an error there leaves
        // everything as it was. Edit1 to Edit5 are read after it, so an error there comes when
        // CaptureBitmap and GrayPlane already belong to the new frame.
        QTest::newRow("letters in Edit10") << ParameterField::Edit10 << "abc"
                                           << "'abc' is not a valid floating point value." << false;
        QTest::newRow("empty Edit11") << ParameterField::Edit11 << ""
                                      << "'' is not a valid floating point value." << false;
        QTest::newRow("empty Edit1") << ParameterField::Edit1 << ""
                                     << "'' is not a valid floating point value." << true;
        QTest::newRow("comma in Edit1") << ParameterField::Edit1 << "1,0"
                                        << "'1,0' is not a valid floating point value." << true;
        QTest::newRow("trailing space in Edit2") << ParameterField::Edit2 << "10 "
                                                 << "'10 ' is not a valid integer value." << true;
        QTest::newRow("letter in Edit3") << ParameterField::Edit3 << "5x"
                                         << "'5x' is not a valid integer value." << true;
        QTest::newRow("letters in Edit4") << ParameterField::Edit4 << "abc"
                                          << "'abc' is not a valid integer value." << true;
        QTest::newRow("letter O in Edit5") << ParameterField::Edit5 << "2O"
                                           << "'2O' is not a valid integer value." << true;
    }
    // The message box shows the conversion error; the run leaves what it had done and nothing
    // else, and the window goes on working.
    void badParameterText() {
        QFETCH(ParameterField, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, grabbed);
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;

        // A complete run on frame A comes first, so that everything has a known state and a later
        // change can be told from something left alone.
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        QCOMPARE(errors.texts, QStringList());
        const QImage captureA = form.CaptureBitmap;
        const QImage image1A = form.Image1->picture();
        const QImage image2A = form.Image2->picture();
        // A copy, not a reference, since the next run may overwrite the engine's plane.
        const plate::DoublePlane grayA = window.engine.GrayPlane();

        form.CaptureWindow->showFrame(FrameB());
        form.ParameterEdit(field)->setText(text);
        form.N2->trigger();
        QCOMPARE(errors.texts, QStringList{message});
        QCOMPARE(errors.captions, QStringList{"plate-localizer"});
        // A stopped run must hold no buffers any more, whichever field stopped it.
        QVERIFY(!window.engine.buffers().any());
        // The image boxes keep frame A in both cases, even when CaptureBitmap already holds frame
        // B.
        QCOMPARE(form.Image1->picture(), image1A);
        QCOMPARE(form.Image2->picture(), image2A);
        if (grabbed) {
            // The reference stops at the same field with the same text, so its planes show how far
            // the window's run should have come.
            const auto reference = RunReference(FrameB(), {{field, text}});
            // The engine's text has no final full stop; the message box adds it.
            QCOMPARE(reference->error + '.', message);
            QCOMPARE(form.CaptureBitmap, Rgb888(FrameB()));
            QVERIFY(window.engine.GrayPlane() == reference->engine.GrayPlane());
            // Makes sure that the plane was really refilled; equality with the reference alone
            // would not tell if both frames gave the same gray levels.
            QVERIFY(window.engine.GrayPlane() != grayA);
        } else {
            // The run stopped before its grab, so frame B must not have reached the bitmap or the
            // plane.
            QCOMPARE(form.CaptureBitmap, captureA);
            QVERIFY(window.engine.GrayPlane() == grayA);
        }
        QCOMPARE(form.ParameterEdit(field)->text(), text);  // the field keeps what was typed

        // With the designed text back, the next run has to succeed. The error count stays at 1,
        // and Image1 finally shows frame B.
        form.ParameterEdit(field)->setText(QString::fromUtf8(plate::DefaultText(field)));
        form.N2->trigger();
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(form.Image1->picture(), Rgb888(FrameB()));
    }

    // With a decimal comma in the user's number format, "1,0" is the designed EdgeScale and
    // "1.0" is refused; the measurement writes its value with the comma too.
    void decimalSeparatorOfTheUser() {
        testing_app::RecordedErrors errors;
        // Edit1 still holds its designed "1.0", which this number format refuses, so the first run
        // must stop with an error.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        // Set back before the comparison, since a failing QCOMPARE returns at once and the locale
        // would stay German for later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(errors.texts, QStringList{"'1.0' is not a valid floating point value."});

        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        form.Edit1->setText("1,0");
        // Reads as 2,0 * 10 = 20, the designed value in another notation. With "1,0" in Edit1 all
        // parameters equal the designed ones, so the reference below can run on its own texts.
        form.Edit10->setText("2,0E1");
        form.N2->trigger();
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(0, 0));
        // Measures the whole frame while the German locale is still set, because the separator is
        // chosen when the text is written.
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, QPoint(383, 287));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(window.engine.stage(), plate::RunStage::Completed);
        const auto reference = RunReference(FrameA());
        QVERIFY(ColorsOf(form.Image2->picture()) == reference->host.resultImage);
        const QString text = form.Image1->overlayText();
        // Digits are required on both sides of the comma, so a point or a whole number would fail.
        // The value itself is left open.
        QVERIFY2(QRegularExpression("^Local mean standard=[0-9]+,[0-9]+$").match(text).hasMatch(),
                 qPrintable(text));
    }

    // ---- Saving --------------------------------------------------------------------------

    // Before any run both files are valid white pictures (the result never is an empty file).
    void saveBeforeAnyRun() {
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        window.form->Bmp1->trigger();
        QCOMPARE(errors.texts, QStringList());
        for (const QString& name : {CaptureFile, ResultFile}) {
            // 54 header bytes and 288 rows of 1152 bytes, the same as for any saved frame.
            QCOMPARE(QFileInfo(name).size(), qint64(331830));
            const QImage saved = ReadBmp(name);
            QCOMPARE(saved.size(), QSize(384, 288));
            QVERIFY(AllWhite(saved));
        }
        // A run after that early save still draws its result.
        window.form->CaptureWindow->showFrame(FrameA());
        window.form->N2->trigger();
        // The white result written by the early save must not remain in place of the run's own
        // picture.
        QVERIFY(!AllWhite(window.form->Image2->picture()));
        window.form->Bmp1->trigger();
        QCOMPARE(ReadBmp(ResultFile), window.form->Image2->picture());
    }

    void saveAfterRuns() {
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        form.Bmp1->trigger();
        QCOMPARE(errors.texts, QStringList());
        // Byte for byte the 24-bit layout of the grabbed frame and of the picture in Image2.
        QCOMPARE(ReadAll(CaptureFile), app::EncodeBmp24(Rgb888(FrameA())));
        QCOMPARE(ReadAll(ResultFile), app::EncodeBmp24(form.Image2->picture()));
        QCOMPARE(ReadAll(ResultFile).size(), 331830);
        QCOMPARE(ReadBmp(CaptureFile), Rgb888(FrameA()));
        const QImage result = ReadBmp(ResultFile);
        QCOMPARE(result, form.Image2->picture());
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 384; ++x) {
                const QRgb c = result.pixel(x, y);
                // The result is a gray picture stored in 24 bits, so the three channels must be
                // equal in every pixel.
                QVERIFY(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
            }

        const QByteArray captureBytes = ReadAll(CaptureFile), resultBytes = ReadAll(ResultFile);
        // Saving again without a run in between must give the same bytes and so must not change
        // either picture.
        form.Bmp1->trigger();
        QCOMPARE(ReadAll(CaptureFile), captureBytes);
        QCOMPARE(ReadAll(ResultFile), resultBytes);

        form.CaptureWindow->showFrame(FrameB());
        form.N2->trigger();
        form.Bmp1->trigger();
        QCOMPARE(ReadBmp(CaptureFile), Rgb888(FrameB()));
        QCOMPARE(ReadBmp(ResultFile), form.Image2->picture());
        // Shows that the result file was really replaced: the results of frames A and B differ.
        QVERIFY(ReadAll(ResultFile) != resultBytes);
    }

    // After a run that stopped: the new frame, and the result of the last completed run.
    void saveAfterStoppedRun() {
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        const QImage resultA = form.Image2->picture();
        form.CaptureWindow->showFrame(FrameB());
        // An empty Edit1 stops the run after the grab, as the bad-text table shows. The two saved
        // files therefore belong to different frames: the capture to B, the result still to A.
        form.Edit1->setText("");
        form.N2->trigger();
        QCOMPARE(errors.texts.size(), 1);
        form.Bmp1->trigger();
        // Saving after a stopped run is no error and adds no message.
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(ReadBmp(CaptureFile), Rgb888(FrameB()));
        QCOMPARE(ReadBmp(ResultFile), resultA);
    }

    void failedSave_data() {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("captureWritten");
        // The capture file is written first. Blocking it means that neither file appears; blocking
        // the result file leaves the new capture on disk.
        QTest::newRow("原始.bmp blocked") << CaptureFile << "Cannot create file 原始.bmp." << false;
        QTest::newRow("運算.bmp blocked") << ResultFile << "Cannot create file 運算.bmp." << true;
    }
    // A failing file ends the command: the first stops everything, the second leaves the first
    // written.
    void failedSave() {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        QFETCH(bool, captureWritten);
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        QVERIFY(QDir().mkdir(blocked));  // a folder of that name cannot become a file
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        form.Bmp1->trigger();
        QCOMPARE(errors.texts, QStringList{message});
        // The blocking folder has the same name but is not a file, so this is true only if the
        // save wrote one.
        QCOMPARE(QFileInfo(CaptureFile).isFile(), captureWritten);
        if (captureWritten) QCOMPARE(ReadBmp(CaptureFile), Rgb888(FrameA()));
        // Either a folder stands in its place or the command ended before reaching it.
        QVERIFY(!QFileInfo(ResultFile).isFile());
        // The window goes on: another run works.
        form.N2->trigger();
        QCOMPARE(errors.texts.size(), 1);
    }

    // A write that fails part-way leaves the good files of the last save whole.
    void failedWriteKeepsTheSavedFiles() {
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        form.Bmp1->trigger();
        const QByteArray capture = ReadAll(CaptureFile), result = ReadAll(ResultFile);
        QCOMPARE(capture.size(), 331830);

        // Another frame than the one saved, so a file that was replaced after all would differ
        // from the bytes kept above.
        form.CaptureWindow->showFrame(FrameB());
        form.N2->trigger();
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lowered = old;
        // A picture takes 331830 bytes, so the write starts normally and breaks off midway. Only
        // the soft limit is lowered, which allows it to be raised again.
        lowered.rlim_cur = 200000;  // below one picture
        // By default the signal would end the test process; ignored, it lets the write fail with
        // an error that the program can report.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lowered);
        form.Bmp1->trigger();
        // Limit first, then the handler, and both before any check: a failing check returns at
        // once and would leave the process with the low limit.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);

        // One message, not two: the failure of the first file ends the command before the second
        // is tried.
        QCOMPARE(errors.texts, QStringList{"Stream write error."});
        QCOMPARE(ReadAll(CaptureFile), capture);
        QCOMPARE(ReadAll(ResultFile), result);
        // Hidden files are included, so a partial file left behind would show. The list is sorted
        // by name, which puts 原始.bmp before 運算.bmp. The macro needs the parentheses around the
        // list because of the comma in its braces.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
                 (QStringList{CaptureFile, ResultFile}));
    }

    void refusesReadOnlyFile() {
        if (geteuid() == 0) QSKIP("root may write any file");
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        // Creates the file empty, so a size of 0 at the end shows that the save wrote nothing into
        // it.
        QFile file(CaptureFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::setPermissions(CaptureFile, QFile::ReadOwner));
        window.form->Bmp1->trigger();
        QCOMPARE(errors.texts, QStringList{"Cannot create file 原始.bmp."});
        QCOMPARE(QFileInfo(CaptureFile).size(), qint64(0));
    }

    // ---- Measurement ---------------------------------------------------------------------

    void measuresTheTwoByTwoExample() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        QImage frame = testing_app::MakeUniformFrame(qRgb(10, 10, 10));
        // Two pixels of 12 below two of 10 make the box from (20, 30) to (21, 31). GrayPlane holds
        // them as 12.5 and 10.5, so the mean is 11.5 and the deviation 1.
        frame.setPixel(20, 31, qRgb(12, 12, 12));
        frame.setPixel(21, 31, qRgb(12, 12, 12));
        form.CaptureWindow->showFrame(frame);
        form.N2->trigger();
        const plate::DoublePlane& gray = window.engine.GrayPlane();
        // Checks the input of the measurement first, so a wrong text further down can be traced to
        // the arithmetic or to the plane.
        QCOMPARE(gray[plate::PixelIndex(20, 30)], 10.5);
        QCOMPARE(gray[plate::PixelIndex(21, 30)], 10.5);
        QCOMPARE(gray[plate::PixelIndex(20, 31)], 12.5);
        QCOMPARE(gray[plate::PixelIndex(21, 31)], 12.5);

        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(20, 30));
        QCOMPARE(form.Image1->overlayText(), QString());  // a left press only marks the corner
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, QPoint(21, 31));
        QCOMPARE(form.Image1->overlayText(), QString("Local mean standard=1"));
        // The text starts at (0, 10) inside Image1, which stands at (136, 348) in the central
        // widget.
        QCOMPARE(form.Image1->mapTo(form.centralWidget(), form.Image1->overlayPosition()),
                 QPoint(136, 348 + 10));
        // The text is drawn over the frame there.
        const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // One pixel inside the text's corner, where its background in the window colour covers the
        // frame. The point (1, 40) on the next line lies below the text and still shows the frame.
        QCOMPARE(shown.pixel(1, 11), form.palette().window().color().rgb());
        QCOMPARE(shown.pixel(1, 40), qRgb(10, 10, 10));

        // The next frame in Image1 takes the text away.
        form.N2->trigger();
        // The frame is the same as before, so it is the run that removes the text, not a change of
        // picture.
        QCOMPARE(form.Image1->overlayText(), QString());
    }

    // The measurement is written over the window; the repaint that starts a run wipes it, also
    // when the run then stops with an error and Image1 keeps its frame.
    void measurementGoesWithAStoppedRun() {
        testing_app::RecordedErrors errors;
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, QPoint(60, 40));
        QVERIFY(form.Image1->overlayText().startsWith("Local mean standard="));
        const QRgb windowColor = form.palette().window().color().rgb();
        // Paints Image1 anew on each call, so it tells what the user would see and not just what
        // overlayText holds.
        const auto shownAt = [&](QPoint at) {
            return form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at);
        };
        QCOMPARE(shownAt(QPoint(1, 11)), windowColor);

        const QImage frame = form.Image1->picture();
        form.Edit10->setText("abc");  // stops the run before its grab
        form.N2->trigger();
        QCOMPARE(errors.texts, QStringList{"'abc' is not a valid floating point value."});
        // Image1 kept its picture, so the text cannot have gone through a new frame being set.
        QCOMPARE(form.Image1->picture(), frame);
        QCOMPARE(form.Image1->overlayText(), QString());
        QCOMPARE(shownAt(QPoint(1, 11)), frame.pixel(1, 11));
        // Guards the checks before it: if the frame had the window colour at this point, they
        // could not tell text from picture.
        QVERIFY(frame.pixel(1, 11) != windowColor);
    }

    void measuresBeforeAnyRun() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        // No left press yet: the box starts at (0, 0); GrayPlane is still all zeros.
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, QPoint(30, 20));
        QCOMPARE(form.MeasureStart, QPoint(0, 0));
        // All zeros give a deviation of 0, and the text is written all the same; a measurement
        // does not need a run first.
        QCOMPARE(form.Image1->overlayText(), QString("Local mean standard=0"));
    }

    void pressesThatDoNotMeasure_data() {
        QTest::addColumn<QPoint>("end");
        // The corner is (50, 60), and the end must lie both to the right of it and below it. Here
        // x is equal, so nothing is measured although y is larger.
        QTest::newRow("same column") << QPoint(50, 90);
        QTest::newRow("same row") << QPoint(90, 60);
        QTest::newRow("left of the corner") << QPoint(40, 90);
        QTest::newRow("above the corner") << QPoint(90, 30);
    }
    void pressesThatDoNotMeasure() {
        QFETCH(QPoint, end);
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(50, 60));
        QTest::mouseClick(form.Image1, Qt::RightButton, {}, end);
        // The end point is stored even when the box is refused; only the text is left out.
        QCOMPARE(form.MeasureEnd, end);
        QCOMPARE(form.Image1->overlayText(), QString());
        // The middle button changes neither point and writes nothing.
        QTest::mouseClick(form.Image1, Qt::MiddleButton, {}, QPoint(200, 200));
        QCOMPARE(form.MeasureStart, QPoint(50, 60));
        QCOMPARE(form.MeasureEnd, end);
        QCOMPARE(form.Image1->overlayText(), QString());
    }

    // While the left button holds the mouse for Image1, a press anywhere reaches it, possibly
    // outside the frame: such points count at the frame's edge.
    void pointsOutsideTheFrameAreClipped() {
        OpenWindow window(NoSource);
        TForm1& form = *window.form;
        form.CaptureWindow->showFrame(FrameA());
        form.N2->trigger();
        // Pressed without a release, so the left button is still down when the right one follows.
        // The point (-15, -4) counts as (0, 0), and (700, 400) as (383, 287).
        QTest::mousePress(form.Image1, Qt::LeftButton, {}, QPoint(-15, -4));
        QTest::mousePress(form.Image1, Qt::RightButton, Qt::NoModifier, QPoint(700, 400));
        QTest::mouseRelease(form.Image1, Qt::RightButton, {}, QPoint(700, 400));
        QTest::mouseRelease(form.Image1, Qt::LeftButton, {}, QPoint(700, 400));
        QCOMPARE(form.MeasureStart, QPoint(0, 0));
        QCOMPARE(form.MeasureEnd, QPoint(383, 287));
        QVERIFY(form.Image1->overlayText().startsWith("Local mean standard="));
        // The scene has more than one gray level, so a deviation of 0 would mean that the clipped
        // box did not cover the frame.
        QVERIFY(form.Image1->overlayText() != QString("Local mean standard=0"));
    }

    // ---- End -----------------------------------------------------------------------------

    void closingWhileThePreviewRuns() {
        testing_app::RecordedErrors errors;
        // Held by pointer so that the test decides when the window is destroyed. The test pattern
        // needs no device or file.
        auto window = std::make_unique<OpenWindow>(SourceChoice{SourceKind::TestPattern, 0, {}});
        QTRY_VERIFY_WITH_TIMEOUT(!window->form->CaptureWindow->frame().isNull(), ArrivalTimeoutMs);
        window->form->close();
        // Destroyed while the preview was running, then the event loop goes on below: anything
        // still queued for the window would be delivered there.
        window.reset();
        QCOMPARE(Form1, nullptr);
        QTest::qWait(200);  // frames posted before the close go nowhere
        QCOMPARE(errors.texts, QStringList());
    }

  private:
    // Holds the scene file for the whole run of the class, apart from the folders that change with
    // each test.
    QTemporaryDir pictures_;
    QString scenePath_;
    std::unique_ptr<testing_app::OwnCurrentFolder> folder_;
};

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(WindowTest)
#include "app_window_test.moc"
