// The --source texts, what they select, how URLs are masked and which pipeline each source gets.
#include <gst/gst.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "camera/pipeline_plan.h"
#include "camera/source_choice.h"
#include "test_scene.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"

using camera::SourceChoice;
using camera::SourceKind;

Q_DECLARE_METATYPE(camera::SourceKind)
Q_DECLARE_METATYPE(camera::SourceChoice)

class SourceChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        imagePath_ =
            testing_app::SavePng(testing_app::MakeStreetScene(), folder_.path(), "scene.png");
        QVERIFY(!imagePath_.isEmpty());
        QFile video(folder_.filePath("clip.avi"));
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.write("RIFF\0\0\0\0AVI LIST", 16);  // not a picture that Qt reads
    }

    void parsesSources_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<int>("deviceIndex");
        QTest::addColumn<QString>("location");
        QTest::newRow("first device") << "device:0" << SourceKind::Device << 0 << QString();
        QTest::newRow("device 7") << "device:7" << SourceKind::Device << 7 << QString();
        QTest::newRow("test pattern") << "test" << SourceKind::TestPattern << 0 << QString();
        QTest::newRow("none") << "none" << SourceKind::None << 0 << QString();
        QTest::newRow("rtsp with password")
            << "rtsp://admin:s3cret@cam.local:554/live" << SourceKind::Url << 0
            << "rtsp://admin:s3cret@cam.local:554/live";
        QTest::newRow("https, scheme in capitals")
            << "HTTPS://example.org/v.mp4" << SourceKind::Url << 0 << "HTTPS://example.org/v.mp4";
        QTest::newRow("image file") << imagePath_ << SourceKind::ImageFile << 0 << imagePath_;
        QTest::newRow("video file") << folder_.filePath("clip.avi") << SourceKind::VideoFile << 0
                                    << folder_.filePath("clip.avi");
    }
    void parsesSources() {
        QFETCH(QString, text);
        QFETCH(SourceKind, kind);
        QFETCH(int, deviceIndex);
        QFETCH(QString, location);
        const SourceChoice choice = camera::ParseSourceChoice(text);
        QCOMPARE(choice.kind, kind);
        QCOMPARE(choice.deviceIndex, deviceIndex);
        QCOMPARE(choice.location, location);
    }

    void relativeFilePathsBecomeAbsolute() {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        const SourceChoice choice = camera::ParseSourceChoice("scene.png");
        QDir::setCurrent(previous);
        QCOMPARE(choice.kind, SourceKind::ImageFile);
        QCOMPARE(choice.location, imagePath_);
    }

    void refusesSources_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("empty") << ""
                               << "needs a value";
        QTest::newRow("device without index") << "device:"
                                              << "device:N";
        QTest::newRow("negative device") << "device:-1"
                                         << "device:N";
        QTest::newRow("device with letters") << "device:1x"
                                             << "device:N";
        QTest::newRow("device beyond int") << "device:99999999999"
                                           << "device:N";
        QTest::newRow("missing file") << "/no/such/scene.png"
                                      << "no such file";
        QTest::newRow("folder") << QDir::tempPath() << "not a file";
        QTest::newRow("unsupported scheme") << "ftp://u:hidden@host/x"
                                            << "only rtsp";
        QTest::newRow("URL with one slash") << "rtsp:/u:hidden@host/x"
                                            << "rtsp:/u:***@host/x: no such file";
        QTest::newRow("URL without colon") << "rtsp//u:hidden@host/x"
                                           << "rtsp//u:***@host/x: no such file";
        QTest::newRow("device with a password") << "device:u:hidden@0"
                                                << "device:N";
        QTest::newRow("slash in the password") << "rtsp:/u:hid/den@host"
                                               << "rtsp:/u:***@host";
    }
    void refusesSources() {
        QFETCH(QString, text);
        QFETCH(QString, messagePart);
        try {
            camera::ParseSourceChoice(text);
            QFAIL("accepted");
        } catch (const camera::SourceError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(messagePart), qPrintable(message));
            QVERIFY2(!message.contains("hidden") && !message.contains("den@"), qPrintable(message));
        }
    }

    // The content decides, not the name: a PNG called .avi is a still picture, read at once into
    // the frame; a text called .png is neither a picture nor a video, and is refused at once
    // with that reason rather than leaving the panel's grey face; so is an empty file.
    void picturesAreToldByTheirContent() {
        const QString disguised = folder_.filePath("picture.avi");
        QVERIFY(testing_app::MakeStreetScene().save(disguised, "PNG"));
        const SourceChoice picture = camera::ParseSourceChoice(disguised);
        QCOMPARE(picture.kind, SourceKind::ImageFile);
        QCOMPARE(picture.stillFrame.size(), QSize(384, 288));
        QCOMPARE(picture.stillFrame, testing_app::MakeStreetScene());

        const QString text = folder_.filePath("notes.png");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some notes\n");
        file.close();
        const QString empty = folder_.filePath("empty.jpg");
        QFile emptyFile(empty);
        QVERIFY(emptyFile.open(QIODevice::WriteOnly));
        emptyFile.close();
        for (const auto& [path, reason] :
             {std::pair{text, QString("notes.png: neither a picture (PNG, JPEG, BMP) nor a video")},
              std::pair{empty, QString("empty.jpg: empty file")}}) {
            try {
                camera::ParseSourceChoice(path);
                QFAIL(qPrintable("accepted " + path));
            } catch (const camera::SourceError& error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
            }
        }
    }

    void refusesPicturesThatDoNotDecode() {
        const QString path = folder_.filePath("broken.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0 not a picture", 19));
        file.close();
        try {
            camera::ParseSourceChoice(path);
            QFAIL("accepted");
        } catch (const camera::SourceError& error) {
            const QString message = QString::fromUtf8(error.what());
            const QString prefix = "--source " + path + ": ";
            QVERIFY2(message.startsWith(prefix), qPrintable(message));
            QVERIFY2(message.size() > prefix.size(), qPrintable(message));
        }
    }

    void redactsUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("redacted");
        QTest::addColumn<QString>("password");
        QTest::newRow("user and password") << "rtsp://user:secret@host/s"
                                           << "rtsp://user:***@host/s"
                                           << "secret";
        QTest::newRow("user only") << "rtsp://user@host/s"
                                   << "rtsp://user@host/s"
                                   << "";
        QTest::newRow("no user") << "http://host:8080/a"
                                 << "http://host:8080/a"
                                 << "";
        QTest::newRow("@ in the path only") << "http://host/a@b:c"
                                            << "http://host/a@b:c"
                                            << "";
        QTest::newRow("encoded password, port, query") << "https://u:p%40ss@h:8443/x?y=1"
                                                       << "https://u:***@h:8443/x?y=1"
                                                       << "p%40ss";
        QTest::newRow("@ inside the password") << "rtsp://u:p@ss@host/"
                                               << "rtsp://u:***@host/"
                                               << "p@ss";
        QTest::newRow("empty password") << "rtsp://u:@host/"
                                        << "rtsp://u:***@host/"
                                        << "";
        QTest::newRow("not a URL") << "a:b@c"
                                   << "a:b@c"
                                   << "";
    }
    void redactsUrls() {
        QFETCH(QString, url);
        QFETCH(QString, redacted);
        QFETCH(QString, password);
        QCOMPARE(camera::RedactUrl(url), redacted);
        QCOMPARE(camera::UrlPassword(url), password);
    }

    void displayAndLogTextsHideThePassword() {
        const SourceChoice choice = camera::ParseSourceChoice("rtsp://cam:T0pS3cret@10.0.0.5/h264");
        QCOMPARE(camera::DisplayText(choice), QString("stream rtsp://cam:***@10.0.0.5/h264"));
        const QString gstMessage =
            "Could not open resource rtsp://cam:T0pS3cret@10.0.0.5/h264 (auth T0pS3cret)";
        const QString logged = camera::RedactSecrets(gstMessage, choice);
        QVERIFY2(!logged.contains("T0pS3cret"), qPrintable(logged));
        QVERIFY(logged.contains("rtsp://cam:***@10.0.0.5/h264"));

        const SourceChoice encoded = camera::ParseSourceChoice("rtsp://cam:a%2Fb@host/x");
        QVERIFY(!camera::RedactSecrets("failed for a/b", encoded).contains("a/b"));
    }

    void plansPipelines_data() {
        QTest::addColumn<SourceChoice>("choice");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("loops");
        QTest::newRow("device 3") << SourceChoice{SourceKind::Device, 3, {}} << QByteArray("device")
                                  << "/dev/video3" << false;
        QTest::newRow("test") << SourceChoice{SourceKind::TestPattern, 0, {}} << QByteArray()
                              << QString() << false;
        const QString awkward = folder_.filePath("a \"b\" ! c.png");
        QTest::newRow("image") << SourceChoice{SourceKind::ImageFile, 0, awkward}
                               << QByteArray("location") << awkward << false;
        QTest::newRow("video") << SourceChoice{SourceKind::VideoFile, 0, awkward}
                               << QByteArray("location") << awkward << true;
        QTest::newRow("url") << SourceChoice{SourceKind::Url, 0, "rtsp://u:pw@h/s"}
                             << QByteArray("uri") << "rtsp://u:pw@h/s" << false;
    }
    // Every description builds with the installed plugins, ends in the named appsink with the
    // frame caps, and carries no user text (the location goes to a property instead).
    void plansPipelines() {
        QFETCH(SourceChoice, choice);
        QFETCH(QByteArray, property);
        QFETCH(QString, value);
        QFETCH(bool, loops);
        const camera::PipelinePlan plan = camera::PlanPipeline(choice);
        QCOMPARE(plan.locationProperty, property);
        QCOMPARE(plan.locationValue, value);
        QCOMPARE(plan.loopAtEnd, loops);
        QVERIFY(plan.description.contains(camera::FrameCaps()));
        if (!value.isEmpty()) QVERIFY(!plan.description.contains(value));

        QVERIFY(plate::video::GstreamerReady());
        GError* error = nullptr;
        const plate::video::ElementHandle pipeline = plate::video::AdoptFloating(
            gst_parse_launch(plan.description.toUtf8().constData(), &error));
        QVERIFY2(!error, error ? error->message : "");
        QVERIFY(pipeline);
        const auto sink = plate::video::ElementHandle::adopt(
            gst_bin_get_by_name(GST_BIN(pipeline.get()), camera::SinkElementName));
        QVERIFY(sink);
        QCOMPARE(QByteArray(G_OBJECT_TYPE_NAME(sink.get())), QByteArray("GstAppSink"));
        const auto source = plate::video::ElementHandle::adopt(
            gst_bin_get_by_name(GST_BIN(pipeline.get()), camera::SourceElementName));
        QVERIFY(source);
        if (!property.isEmpty())
            QVERIFY(g_object_class_find_property(G_OBJECT_GET_CLASS(source.get()),
                                                 property.constData()));
    }

    void noneHasNoPipeline() {
        QVERIFY(camera::PlanPipeline({SourceKind::None, 0, {}}).description.isEmpty());
    }

  private:
    QTemporaryDir folder_;
    QString imagePath_;
};

QTEST_MAIN(SourceChoiceTest)
#include "camera_source_choice_test.moc"
