// A still picture given to the window with --source becomes exactly the frame that plate-localize
// makes of the same file, whatever its format: both read it through the shared picture reader.
// The window's side is the real path (source choice, preview, grab by the menu command); the
// command line's is the real executable, whose --dump-stages writes the frame it was given.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Unit1.h"
#include "camera/preview_widget.h"
#include "camera/source_choice.h"
#include "recorded_errors.h"
#include "test_scene.h"

using camera::SourceChoice;
using camera::SourceKind;

namespace {

constexpr int ArrivalTimeoutMs = 20000;

QImage Rgb888(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }

// The street scene at another size, so that the frame comes from the scaler, not a copy.
QImage Scene(int width, int height) {
    return testing_app::MakeStreetScene().scaled(width, height, Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation);
}

// 16-bit samples whose low bytes matter: a reader that took only the high byte, or the wrong
// one, gives another frame.
QImage Deep(const QImage& scene) {
    QImage deep(scene.size(), QImage::Format_RGBX64);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x) {
            const QRgb c = scene.pixel(x, y);
            const auto wobble = [&](int v, int k) {
                return quint16(
                    std::clamp(v * 257 + ((x * 37 + y * 11 + k * 101) % 255) - 127, 0, 65535));
            };
            deep.setPixelColor(
                x, y,
                QColor::fromRgba64(wobble(qRed(c), 0), wobble(qGreen(c), 1), wobble(qBlue(c), 2)));
        }
    return deep;
}

// Transparency from left to right and in stripes, over a scene.
QImage Translucent(const QImage& scene) {
    QImage alpha = scene.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x) {
            const QRgb c = alpha.pixel(x, y);
            const int a = (y / 16) % 2 ? 255 * x / alpha.width() : 40;
            alpha.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), a));
        }
    return alpha;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bit depth and colour type of a PNG file's header.
std::pair<int, int> PngDepthAndType(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    if (bytes.size() < 26) return {0, 0};
    return {int(quint8(bytes[24])), int(quint8(bytes[25]))};
}

}  // namespace

class StillPictureTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName("plate-localizer");
        QVERIFY(folder_.isValid());
    }

    void sameFrameAsTheCommandLine_data() {
        QTest::addColumn<QString>("file");
        const auto save = [&](const QImage& image, const char* name, const char* format,
                              int quality = -1) {
            const QString path = folder_.filePath(name);
            QVERIFY2(image.save(path, format, quality), name);
            QTest::newRow(name) << path;
        };
        save(Scene(640, 480), "photo.jpg", "JPEG", 90);
        // Large enough for the reduced decoding that both front ends use by default.
        save(Scene(1600, 1200), "large.jpg", "JPEG", 85);
        save(Scene(200, 150), "small.jpg", "JPEG", 90);  // enlarged to the frame
        save(Scene(500, 400).convertToFormat(QImage::Format_Grayscale8), "gray.jpg", "JPEG", 90);
        save(Scene(500, 375), "rgb8.png", "PNG");
        save(Scene(384, 288), "frame-sized.png", "PNG");
        save(Deep(Scene(450, 300)), "rgb16.png", "PNG");
        save(Translucent(Scene(420, 320)), "alpha.png", "PNG");
        save(Scene(300, 200).convertToFormat(QImage::Format_Grayscale8), "gray8.png", "PNG");
        save(Scene(300, 200).convertToFormat(QImage::Format_Indexed8), "palette.png", "PNG");
        save(Scene(300, 200), "qt.bmp", "BMP");
        save(Scene(384, 288), "frame-sized.bmp", "BMP");
    }
    void sameFrameAsTheCommandLine() {
        QFETCH(QString, file);
        if (file.endsWith("rgb16.png")) QCOMPARE(PngDepthAndType(file).first, 16);
        if (file.endsWith("alpha.png")) QCOMPARE(PngDepthAndType(file).second, 6);  // RGBA
        CompareFrontEnds(file);
    }

    // The window's own saved frame, read back as a source.
    void savedCaptureAsSource() {
        QTemporaryDir saves;
        QVERIFY(saves.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(saves.path()));
        {
            testing_app::RecordedErrors errors;
            plate::LocalizationEngine engine;
            TForm1 form(SourceChoice{SourceKind::None, 0, {}}, engine);
            form.CaptureWindow->showFrame(testing_app::MakeStreetScene(2));
            form.N2->trigger();
            form.Bmp1->trigger();
            QCOMPARE(errors.texts, QStringList());
        }
        QDir::setCurrent(previous);
        const QString saved = QDir(saves.path()).filePath(QStringLiteral("原始.bmp"));
        QVERIFY(QFileInfo(saved).isFile());
        CompareFrontEnds(saved);
    }

  private:
    // Opens the window on the file, runs the menu command, and runs plate-localize on the same
    // file: the grabbed frames and the result pictures must be equal.
    void CompareFrontEnds(const QString& file) {
        testing_app::RecordedErrors errors;
        const SourceChoice choice = camera::ParseSourceChoice(file);
        QCOMPARE(choice.kind, SourceKind::ImageFile);
        plate::LocalizationEngine engine;
        TForm1 form(choice, engine);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!form.CaptureWindow->frame().isNull(), ArrivalTimeoutMs);
        form.N2->trigger();
        QCOMPARE(errors.texts, QStringList());

        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess cli;
        // The window's command is the engine's, and so is the result compared with it.
        cli.start(PLATE_LOCALIZE_EXECUTABLE,
                  {"--localizer=density", "--read=no", "--dump-stages=" + out.filePath("stages"),
                   "--result=" + out.filePath("result.bmp"), file});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        const QImage cliFrame = Rgb888(QImage(out.filePath("stages/frame.png")));
        QCOMPARE(cliFrame.size(), QSize(384, 288));
        QCOMPARE(form.CaptureBitmap, cliFrame);
        QCOMPARE(form.Image2->picture(), Rgb888(QImage(out.filePath("result.bmp"))));
    }

    QTemporaryDir folder_;
};

QTEST_MAIN(StillPictureTest)
#include "app_still_picture_test.moc"
