// Frames from real GStreamer pipelines that need no device: the test pattern, still pictures and
// videos that the test makes. Also the reference handles, the sample copy, the preview and grab.
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "camera/frame_source.h"
#include "camera/full_frame_images.h"
#include "camera/panel_grab.h"
#include "camera/preview_widget.h"
#include "camera/sample_image.h"
#include "camera/still_picture.h"
#include "run_pipeline.h"
#include "test_scene.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"

using camera::SourceChoice;
using camera::SourceKind;

// QFETCH and addColumn can carry a SourceChoice only once the type is known to Qt's meta-type
// system; the "choice" column of failingSourcesStopQuietly_data depends on this. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(camera::SourceChoice)

namespace {

// Frames arrive within a few hundred milliseconds; a loaded machine (or a sanitizer build) gets
// far more time before a test gives up.
constexpr int ArrivalTimeoutMs = 20000;

// Reads the count without taking a reference, so the measurement does not change what it measures.
int RefCount(GstElement* element) { return static_cast<int>(GST_OBJECT_REFCOUNT_VALUE(element)); }

// QImage equality also looks at the pixel format, so a picture in another format has to be
// converted before it can equal a 32-bit frame.
QImage AsRgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// A sample of `width` x `height` BGRx pixels whose rows lie `stride` bytes apart.
plate::video::SampleHandle MakeSample(const char* format, int width, int height, int stride,
                                      const QByteArray& pixels) {
    const plate::video::CapsHandle caps = plate::video::CapsHandle::adopt(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width, "height",
        G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 0, 1, nullptr));
    const plate::video::BufferHandle buffer =
        plate::video::BufferHandle::adopt(gst_buffer_new_memdup(pixels.constData(), pixels.size()));
    gsize offsets[GST_VIDEO_MAX_PLANES] = {0};
    gint strides[GST_VIDEO_MAX_PLANES] = {stride};
    GstVideoInfo info;
    if (gst_video_info_from_caps(&info, caps.get()))
        gst_buffer_add_video_meta_full(buffer.get(), GST_VIDEO_FRAME_FLAG_NONE,
                                       GST_VIDEO_INFO_FORMAT(&info), width, height, 1, offsets,
                                       strides);
    return plate::video::SampleHandle::adopt(
        gst_sample_new(buffer.get(), caps.get(), nullptr, nullptr));
}

// Runs a pipeline description to its end; the test's own way to make a video file.
bool RunToEnd(const QString& description) {
    GError* error = nullptr;
    const plate::video::ElementHandle pipeline =
        plate::video::AdoptFloating(gst_parse_launch(description.toUtf8().constData(), &error));
    if (error) {
        g_error_free(error);
        return false;
    }
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const plate::video::BusHandle bus =
        plate::video::BusHandle::adopt(gst_element_get_bus(pipeline.get()));
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus.get(), 30 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return ended;
}

// Writes `frames` frames of GStreamer's test `pattern`, width x height at 30 frames a second, as
// Motion JPEG in an AVI file.
bool WriteMotionJpeg(const QString& path, int frames, const char* pattern, int width, int height) {
    return RunToEnd(QStringLiteral("videotestsrc num-buffers=%1 pattern=%2 ! "
                                   "video/x-raw,width=%3,height=%4,framerate=30/1 ! "
                                   "jpegenc ! avimux ! filesink location=\"%5\"")
                        .arg(frames)
                        .arg(QString::fromLatin1(pattern))
                        .arg(width)
                        .arg(height)
                        .arg(path));
}

}  // namespace

class CameraStreamTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(plate::video::GstreamerReady());
        QVERIFY(folder_.isValid());
    }

    void handlesCountReferences() {
        plate::video::ElementHandle first =
            plate::video::AdoptFloating(gst_element_factory_make("fakesink", nullptr));
        QVERIFY(first);
        GstElement* raw = first.get();
        QVERIFY(!g_object_is_floating(raw));
        QCOMPARE(RefCount(raw), 1);
        {
            const plate::video::ElementHandle copy = first;
            QCOMPARE(RefCount(raw), 2);
            const plate::video::ElementHandle shared = plate::video::ElementHandle::share(raw);
            QCOMPARE(RefCount(raw), 3);
        }
        QCOMPARE(RefCount(raw), 1);
        plate::video::ElementHandle moved = std::move(first);
        QVERIFY(!first);
        QCOMPARE(moved.get(), raw);
        QCOMPARE(RefCount(raw), 1);
        // Keep one reference of our own to see the handle give its one back.
        gst_object_ref(raw);
        moved.reset();
        QCOMPARE(RefCount(raw), 1);
        gst_object_unref(raw);

        // A reference that is not floating is adopted as it is.
        GstElement* plain = gst_element_factory_make("fakesink", nullptr);
        gst_object_ref_sink(plain);
        const plate::video::ElementHandle adopted = plate::video::AdoptFloating(plain);
        QCOMPARE(RefCount(plain), 1);
    }

    void copiesSamples_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("stride");
        QTest::newRow("tight rows") << 4 << 16;
        QTest::newRow("padded rows") << 3 << 16;
    }
    // Blue, green, red per pixel; the fourth byte is ignored and the copy is opaque.
    void copiesSamples() {
        QFETCH(int, width);
        QFETCH(int, stride);
        const int height = 2;
        QByteArray pixels(stride * height, '\x55');
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                char* p = pixels.data() + y * stride + 4 * x;
                p[0] = char(10 * x + 1);  // blue
                p[1] = char(20 * y + 2);  // green
                p[2] = char(30 + x + y);  // red
                p[3] = char(0);           // unused
            }
        const plate::video::SampleHandle sample = MakeSample("BGRx", width, height, stride, pixels);
        const QImage image = camera::SampleToImage(sample.get());
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(image.pixel(x, y), qRgb(30 + x + y, 20 * y + 2, 10 * x + 1));
    }

    void refusesUnusableSamples() {
        QVERIFY(camera::SampleToImage(nullptr).isNull());
        const QByteArray rgb(4 * 3 * 2, '\0');
        QVERIFY(camera::SampleToImage(MakeSample("RGB", 4, 2, 12, rgb).get()).isNull());
        const plate::video::BufferHandle buffer =
            plate::video::BufferHandle::adopt(gst_buffer_new());
        const plate::video::SampleHandle noCaps = plate::video::SampleHandle::adopt(
            gst_sample_new(buffer.get(), nullptr, nullptr, nullptr));
        QVERIFY(camera::SampleToImage(noCaps.get()).isNull());
    }

    void testPatternMoves() {
        camera::FrameSource source({SourceKind::TestPattern, 0, {}});
        // The spies are attached before start(), so they miss no signal.
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        QSignalSpy failures(&source, &camera::FrameSource::failed);
        source.start();
        QVERIFY(source.isRunning());
        // The macro keeps the event loop running while it waits, which frames need in order to
        // reach this thread.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, ArrivalTimeoutMs);
        const QImage first = frames.first().first().value<QImage>();
        const QImage last = frames.last().first().value<QImage>();
        QCOMPARE(first.size(), QSize(384, 288));
        QCOMPARE(first.format(), QImage::Format_RGB32);
        QVERIFY(first != last);
        QCOMPARE(failures.count(), 0);
    }

    void stillPictureArrivesExactly_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("exact");
        QTest::newRow("frame-sized picture") << testing_app::MakeStreetScene() << true;
        QTest::newRow("smaller picture, stretched")
            << testing_app::MakeStreetScene().scaled(200, 100) << false;
    }
    // A picture of the frame size passes unchanged; any other is stretched to 384 x 288.
    void stillPictureArrivesExactly() {
        QFETCH(QImage, picture);
        QFETCH(bool, exact);
        const QString path = testing_app::SavePng(picture, folder_.path(),
                                                  QTest::currentDataTag() + QString(".png"));
        camera::FrameSource source({SourceKind::ImageFile, 0, path});
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 2, ArrivalTimeoutMs);
        const QImage frame = frames.last().first().value<QImage>();
        QCOMPARE(frame.size(), QSize(384, 288));
        if (exact) QCOMPARE(frame, AsRgb32(picture));
        QCOMPARE(frames.first().first().value<QImage>(), frame);  // a still stays still
    }

    // Notices that the streaming thread posted before stop() never turn into frames.
    void stopDropsPostedFrames() {
        camera::FrameSource source({SourceKind::TestPattern, 0, {}});
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 1, ArrivalTimeoutMs);
        // Unlike QTest::qWait, msleep does not run the event loop, so the posted notices pile up
        // undelivered until stop().
        QThread::msleep(300);  // the GUI thread is busy; the streaming thread keeps posting
        source.stop();
        QVERIFY(!source.isRunning());
        // Frames that arrived before the stop are forgotten; the wait below then runs the event
        // loop, so a leftover notice would get its chance to appear.
        frames.clear();
        QTest::qWait(300);
        QCOMPARE(frames.count(), 0);
    }

    void videoPlaysInALoop() {
        const QString path = folder_.filePath("clip.avi");
        QVERIFY(WriteMotionJpeg(path, 10, "ball", 64, 48));
        camera::FrameSource source(camera::ParseSourceChoice(path));
        QCOMPARE(source.choice().kind, SourceKind::VideoFile);
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        QSignalSpy failures(&source, &camera::FrameSource::failed);
        source.start();
        // One pass gives at most 10 frames; more can only come from playing it again.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 25, ArrivalTimeoutMs);
        QCOMPARE(frames.last().first().value<QImage>().size(), QSize(384, 288));
        QCOMPARE(failures.count(), 0);
    }

    // Frames larger than the file may hold (3.7 megapixels in a few kilobytes) are refused before
    // they are decoded, as the command line refuses them: the source stops without a frame.
    void videoAboveThePixelLimitStopsQuietly() {
        const QString path = folder_.filePath("large.avi");
        QVERIFY(WriteMotionJpeg(path, 1, "black", 2560, 1440));
        QVERIFY(QFileInfo(path).size() < 100 * 1024);
        camera::FrameSource source(camera::ParseSourceChoice(path));
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        QSignalSpy failures(&source, &camera::FrameSource::failed);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, ArrivalTimeoutMs);
        QCOMPARE(frames.count(), 0);
    }

    // With full frames on, each pair is one buffer: its 384 x 288 frame is exactly what the
    // frame's scaler makes of its full-size picture, which has the video's own size.
    void videoGivesFramePairsFromOneBuffer() {
        const QString path = folder_.filePath("pairs.avi");
        QVERIFY(WriteMotionJpeg(path, 10, "ball", 640, 480));
        camera::FrameSource source(camera::ParseSourceChoice(path));
        source.setFullFrames(true);
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        QSignalSpy pairs(&source, &camera::FrameSource::framePairReady);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(pairs.count() >= 3, ArrivalTimeoutMs);
        QVERIFY(frames.count() >= 1);
        for (const QList<QVariant>& pair : pairs) {
            const QImage frame = pair[0].value<QImage>(), full = pair[1].value<QImage>();
            QCOMPARE(frame.size(), QSize(384, 288));
            QCOMPARE(full.size(), QSize(640, 480));
            QCOMPARE(full.format(), QImage::Format_RGB32);
            // BGRx bytes scale as RGBx bytes do: the scaler treats the four channels alike.
            const std::vector<std::uint8_t> bytes(full.constBits(),
                                                  full.constBits() + full.sizeInBytes());
            const std::vector<std::uint8_t> scaled =
                plate::video::testing::ScaledLikeTheFrame(bytes, 640, 480);
            QCOMPARE(scaled.size(), std::size_t(frame.sizeInBytes()));
            int differing = 0;  // blue, green, red of every pixel; the fourth byte is unused
            for (std::size_t i = 0; i < scaled.size(); ++i)
                differing += i % 4 != 3 && scaled[i] != frame.constBits()[i];
            QCOMPARE(differing, 0);
        }
    }

    // While pairs are not wanted no pair is sent, and the full-size frame of a frame that the
    // source gave is made when asked for: the same picture a pair would hold, from the same
    // buffer. Wanted again, the pairs come again.
    void fullFrameOfAFrameWhilePairsAreNotWanted() {
        const QString path = folder_.filePath("unwanted.avi");
        QVERIFY(WriteMotionJpeg(path, 10, "ball", 640, 480));
        camera::FrameSource source(camera::ParseSourceChoice(path));
        source.setFullFrames(true);
        source.setFullFramesWanted(false);
        QSignalSpy pairs(&source, &camera::FrameSource::framePairReady);
        int made = 0;
        QString wrong;
        connect(&source, &camera::FrameSource::frameReady, this, [&](const QImage& frame) {
            const QImage full = source.fullFrameOf(frame);
            if (full.isNull()) return;  // its buffer may have gone already
            ++made;
            if (full.size() != QSize(640, 480) || full.format() != QImage::Format_RGB32) {
                wrong = QStringLiteral("size or format");
                return;
            }
            const std::vector<std::uint8_t> bytes(full.constBits(),
                                                  full.constBits() + full.sizeInBytes());
            const std::vector<std::uint8_t> scaled =
                plate::video::testing::ScaledLikeTheFrame(bytes, 640, 480);
            for (std::size_t i = 0; i < scaled.size(); ++i)
                if (i % 4 != 3 && scaled[i] != frame.constBits()[i]) wrong = "pixels";
        });
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(made >= 3, ArrivalTimeoutMs);
        QCOMPARE(wrong, QString());
        QCOMPARE(pairs.count(), 0);
        QVERIFY(source.fullFrameOf(QImage(384, 288, QImage::Format_RGB32)).isNull());
        source.setFullFramesWanted(true);
        QTRY_VERIFY_WITH_TIMEOUT(pairs.count() >= 2, ArrivalTimeoutMs);
    }

    // A still picture gives its frame and itself at its own size, reduced to 1920 x 1080 when
    // larger, with every repetition of the frame.
    void stillPictureGivesFramePairs_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("fullSize");
        QTest::newRow("own size") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("reduced") << QSize(2400, 1800) << QSize(1440, 1080);
    }
    void stillPictureGivesFramePairs() {
        QFETCH(QSize, size);
        QFETCH(QSize, fullSize);
        const QImage picture = testing_app::MakeStreetScene().scaled(size);
        const QString path = testing_app::SavePng(picture, folder_.path(),
                                                  QTest::currentDataTag() + QString("-pair.png"));
        camera::FrameSource source(camera::ParseSourceChoice(path));
        source.setFullFrames(true);
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        QSignalSpy pairs(&source, &camera::FrameSource::framePairReady);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(pairs.count() >= 2, ArrivalTimeoutMs);
        const QImage frame = pairs.last()[0].value<QImage>(),
                     full = pairs.last()[1].value<QImage>();
        QCOMPARE(frame, frames.last().first().value<QImage>());
        QCOMPARE(frame, camera::ReadStillFrame(path));  // the frame as without full frames
        QCOMPARE(full.size(), fullSize);
        if (fullSize == size) QCOMPARE(full, AsRgb32(picture));
    }

    void failingSourcesStopQuietly_data() {
        QTest::addColumn<SourceChoice>("choice");
        QTest::addColumn<QByteArray>("content");  // written to the file at `choice.location`
        // Relies on the machine having no device with index 99. The empty content means that no
        // file is written.
        QTest::newRow("missing device") << SourceChoice{SourceKind::Device, 99, {}} << QByteArray();
        // The content opens with the PNG signature, but no valid picture data follows it.
        QTest::newRow("image that does not decode")
            << SourceChoice{SourceKind::ImageFile, 0, folder_.filePath("broken.png")}
            << QByteArray("\x89PNG\r\n\x1a\nthis is not a picture", 30);
        QTest::newRow("missing video")
            << SourceChoice{SourceKind::VideoFile, 0, folder_.filePath("gone.avi")} << QByteArray();
        QTest::newRow("refused stream")
            << SourceChoice{SourceKind::Url, 0, "http://user:pw@127.0.0.1:9/none"} << QByteArray();
    }
    void failingSourcesStopQuietly() {
        QFETCH(SourceChoice, choice);
        QFETCH(QByteArray, content);
        // Rows without content skip this, so the missing video really is missing. The file object
        // closes at the end of the block, which puts the bytes on disk before the source opens
        // them.
        if (!content.isEmpty()) {
            QFile file(choice.location);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        camera::FrameSource source(choice);
        QSignalSpy frames(&source, &camera::FrameSource::frameReady);
        QSignalSpy failures(&source, &camera::FrameSource::failed);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, ArrivalTimeoutMs);
        QVERIFY(!source.isRunning());
        // One fault can make a pipeline post several errors. The extra wait lets later ones
        // arrive, and the count must still be 1.
        QTest::qWait(100);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(frames.count(), 0);
    }

    void noSourceStartsNothing() {
        camera::FrameSource source({SourceKind::None, 0, {}});
        QSignalSpy failures(&source, &camera::FrameSource::failed);
        source.start();
        // Having no source is a valid choice: start() leaves the source idle and reports no
        // failure.
        QVERIFY(!source.isRunning());
        QTest::qWait(50);
        QCOMPARE(failures.count(), 0);
    }

    void grabCopiesWhatThePanelShows() {
        QLabel panel(QStringLiteral("Panel1"));
        panel.setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel.setAlignment(Qt::AlignCenter);
        panel.resize(384, 288);
        // The preview is a child of the panel and covers it completely, so a grab of the panel
        // shows either the frame or the panel's own face.
        camera::PreviewWidget preview(&panel);
        preview.setGeometry(0, 0, 384, 288);
        panel.show();
        // The window must be on screen before its looks are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        const QImage face = camera::GrabWidget(panel, QSize(384, 288));
        QCOMPARE(face.size(), QSize(384, 288));
        QCOMPARE(face.format(), QImage::Format_RGB888);
        // Without a frame the preview stays hidden and the panel's face is grabbed: its raised
        // edge is lighter at the top left than at the bottom right, its caption dark on light.
        QVERIFY(preview.isHidden());
        QVERIFY(qGray(face.pixel(0, 0)) > qGray(face.pixel(383, 287)));
        bool darkCaption = false;
        // The searched area lies around the panel's centre (192, 144), 32 pixels to either side
        // and 14 up and down, where the centred caption is drawn.
        for (int y = 130; y < 158 && !darkCaption; ++y)
            for (int x = 160; x < 224; ++x) darkCaption |= qGray(face.pixel(x, y)) < 100;
        QVERIFY(darkCaption);

        const QImage scene = testing_app::MakeStreetScene();
        preview.showFrame(scene);
        QVERIFY(preview.isVisible());
        // The grab is in RGB888; converting it to 32 bits loses nothing, so the frame must match
        // exactly.
        QCOMPARE(AsRgb32(camera::GrabWidget(panel, QSize(384, 288))), scene);

        preview.clearFrame();
        // Equality with the first grab shows that clearing hides the preview again and leaves no
        // trace of the frame.
        QCOMPARE(camera::GrabWidget(panel, QSize(384, 288)), face);
    }

    // What a frame does not cover stays black, and a frame with transparent parts shows black
    // through them.
    void previewShowsBlackAroundAndBehindTheFrame_data() {
        QTest::addColumn<QImage>("frame");
        QImage small(200, 100, QImage::Format_RGB32);
        small.fill(QColor(200, 40, 90));
        QImage translucent(384, 288, QImage::Format_ARGB32);
        translucent.fill(QColor(20, 220, 60, 100));
        QTest::newRow("the whole frame") << testing_app::MakeStreetScene(1);
        QTest::newRow("a smaller frame") << small;
        QTest::newRow("a translucent frame") << translucent;
    }
    void previewShowsBlackAroundAndBehindTheFrame() {
        QFETCH(QImage, frame);
        QLabel panel(QStringLiteral("Panel1"));
        panel.resize(384, 288);
        camera::PreviewWidget preview(&panel);
        preview.setGeometry(0, 0, 384, 288);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        preview.showFrame(frame);
        QImage expected(384, 288, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 0), frame);
        painter.end();
        QCOMPARE(AsRgb32(camera::GrabWidget(panel, QSize(384, 288))), expected);
    }

    // With gray full-size frames the pairs (and fullFrameOf's pictures) hold the video's gray
    // levels at its own size: the same levels the colour pictures of the same frames give.
    void grayFullFramesAreTheColourFramesGray() {
        const QString path = folder_.filePath("still-pattern.avi");
        // Every frame the same picture, so that a colour and a gray frame can be compared.
        QVERIFY(WriteMotionJpeg(path, 20, "colors", 640, 480));
        camera::FrameSource source(camera::ParseSourceChoice(path));
        source.setFullFrames(true);
        QSignalSpy pairs(&source, &camera::FrameSource::framePairReady);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(pairs.count() >= 1, ArrivalTimeoutMs);
        const QImage colour = pairs.last()[1].value<QImage>();
        QCOMPARE(colour.format(), QImage::Format_RGB32);
        std::vector<std::uint8_t> expected(std::size_t(640) * 480);
        camera::GrayOfBgrx(colour.constBits(), std::size_t(colour.bytesPerLine()), 640, 480,
                           expected.data(), 640);

        source.setFullFramesGray(true);
        pairs.clear();
        QTRY_VERIFY_WITH_TIMEOUT(pairs.count() >= 2, ArrivalTimeoutMs);
        const QImage gray = pairs.last()[1].value<QImage>();
        QCOMPARE(gray.format(), QImage::Format_Grayscale8);
        QCOMPARE(gray.size(), QSize(640, 480));
        int differing = 0;
        for (int y = 0; y < gray.height(); ++y)
            for (int x = 0; x < gray.width(); ++x)
                differing += gray.constScanLine(y)[x] != expected[std::size_t(y) * 640 + x];
        QCOMPARE(differing, 0);

        // The full-size frame that the menu command asks for is gray as well.
        source.setFullFramesWanted(false);
        QImage asked;
        connect(&source, &camera::FrameSource::frameReady, this,
                [&](const QImage& frame) { asked = source.fullFrameOf(frame); });
        QTRY_VERIFY_WITH_TIMEOUT(!asked.isNull(), ArrivalTimeoutMs);
        QCOMPARE(asked.format(), QImage::Format_Grayscale8);
        QCOMPARE(asked, gray);
    }

  private:
    // Removes itself and the files in it when the test object is destroyed.
    QTemporaryDir folder_;
};

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(CameraStreamTest)
#include "camera_stream_test.moc"
