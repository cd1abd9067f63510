// The program's options, and the executable's answers to them.
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <exception>

#include "app/command_line.h"
#include "picture/frame_loader.h"
#include "test_scene.h"

using Action = app::CommandLine::Action;
using camera::SourceKind;

Q_DECLARE_METATYPE(app::CommandLine::Action)
Q_DECLARE_METATYPE(camera::SourceKind)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("no options: first device")
            << QStringList{} << Action::Run << SourceKind::Device << "";
        QTest::newRow("--source VALUE") << QStringList{"--source", "test"} << Action::Run
                                        << SourceKind::TestPattern << "";
        QTest::newRow("--source=VALUE") << QStringList{"--source=none"} << Action::Run
                                        << SourceKind::None << "";
        QTest::newRow("the last --source counts")
            << QStringList{"--source", "none", "--source", "device:2"} << Action::Run
            << SourceKind::Device << "";
        QTest::newRow("stream") << QStringList{"--source", "rtsp://u:pw@cam/live"} << Action::Run
                                << SourceKind::Url << "";
        QTest::newRow("help") << QStringList{"--source", "test", "-h"} << Action::ShowHelp
                              << SourceKind::TestPattern << "";
        QTest::newRow("--source without value")
            << QStringList{"--source"} << Action::Refuse << SourceKind::Device << "needs a value";
        QTest::newRow("unknown option")
            << QStringList{"--fast"} << Action::Refuse << SourceKind::Device << "unknown argument: --fast";
        QTest::newRow("stray argument")
            << QStringList{"picture.png"} << Action::Refuse << SourceKind::Device << "unknown argument";
        QTest::newRow("bad source") << QStringList{"--source", "device:x"} << Action::Refuse
                                    << SourceKind::Device << "device:N";
    }
    void parses() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(SourceKind, kind);
        QFETCH(QString, errorPart);
        const app::CommandLine line = app::ParseCommandLine(arguments);
        QCOMPARE(line.action, action);
        if (action == Action::Run) QCOMPARE(line.source.kind, kind);
        if (action == Action::Refuse) QVERIFY2(line.error.contains(errorPart), qPrintable(line.error));
        QCOMPARE(app::AsksForHelp(arguments), action == Action::ShowHelp);
    }

    void helpDescribesTheSourceOption() {
        const QString text = app::UsageText();
        for (const char* part : {"--source", "device:N", "test", "none", "rtsp://", "loop"})
            QVERIFY2(text.contains(part), part);
    }

    // What happens to a source that is not there: a file stops the program, a camera does not.
    void helpSaysWhatAMissingSourceDoes() {
        const QString text = app::UsageText().simplified();
        for (const char* part :
             {"A file that does not exist, or a picture that cannot be read, stops the program "
              "with a message (exit status 2)",
              "A camera that is missing or fails", "leave the panel showing its own grey face"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }

    void helpDescribesLiveLocalization() {
        const QString text = app::UsageText();
        for (const char* part : {"--live[=LOCALIZER]", "edge-density", "即時局部化",
                                 "Ctrl+Shift+L", "局部化方法", "right click"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }

    void parsesLive_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("localizer");
        QTest::newRow("off without the option")
            << QStringList{"--source", "test"} << Action::Run << "";
        QTest::newRow("--live: the first localizer") << QStringList{"--live"} << Action::Run
                                                     << "edge-density";
        QTest::newRow("--live=KEY") << QStringList{"--source=none", "--live=edge-density"}
                                    << Action::Run << "edge-density";
        QTest::newRow("unknown localizer") << QStringList{"--live=magic"} << Action::Refuse << "";
        QTest::newRow("--live takes no separate value")
            << QStringList{"--live", "edge-density"} << Action::Refuse << "";
    }
    void parsesLive() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, localizer);
        const app::CommandLine line = app::ParseCommandLine(arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.liveLocalizer, localizer);
        if (action == Action::Refuse && arguments.first() == "--live=magic")
            QVERIFY2(line.error.contains("--live=magic: no such localizer (one of: edge-density, character-rows)"),
                     qPrintable(line.error));
    }

    void refusesUnreadablePicture_data() {
        QTest::addColumn<QByteArray>("content");
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(testing_app::MakeUniformFrame(qRgb(40, 90, 160)).save(&buffer, "PNG"));
        }
        QTest::newRow("PNG cut short") << png.left(png.size() / 2);
        QTest::newRow("PNG signature, then text")
            << QByteArray("\x89PNG\r\n\x1a\nnot a picture", 21);
        QTest::newRow("JPEG start, then text") << QByteArray("\xFF\xD8\xFF\xE0 not a picture", 19);
        QTest::newRow("BMP header without pixels")
            << QByteArray("BM\0\0\0\0\0\0\0\0\x36\0\0\0", 14);
    }
    // A still picture that the shared reader cannot read stops the program at once, with the
    // reader's own reason, like a missing file.
    void refusesUnreadablePicture() {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("picture");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QString reason;
        try {
            plate::picture::FrameLoader loader;
            plate::ColorFrame frame;
            loader.load(QFile::encodeName(path).toStdString(), true, frame);
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        }
        QVERIFY(!reason.isEmpty());

        QProcess program;
        program.start(PLATE_LOCALIZER_EXECUTABLE, {"--source", path});
        QVERIFY(program.waitForFinished(60000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QVERIFY2(err.contains("--source " + path + ": " + reason), qPrintable(err));
    }

    void executableAnswers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outputPart");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--source SOURCE" << "";
        QTest::newRow("missing file") << QStringList{"--source", "/no/such/scene.png"} << 2 << ""
                                      << "/no/such/scene.png: no such file";
        QTest::newRow("unsupported URL keeps its password")
            << QStringList{"--source", "ftp://me:Hunter2@host/x"} << 2 << ""
            << "ftp://me:***@host/x";
        QTest::newRow("mistyped URL keeps its password")
            << QStringList{"--source=rtsp:/me:Hunter2@host/x"} << 2 << ""
            << "rtsp:/me:***@host/x: no such file";
        QTest::newRow("stray URL keeps its password")
            << QStringList{"http//me:Hunter2@host/x"} << 2 << ""
            << "unknown argument: http//me:***@host/x";
    }
    void executableAnswers() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outputPart);
        QFETCH(QString, errorPart);
        QProcess program;
        program.start(PLATE_LOCALIZER_EXECUTABLE, arguments);
        QVERIFY(program.waitForFinished(60000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY2(out.contains(outputPart), qPrintable(out));
        QVERIFY2(err.contains(errorPart), qPrintable(err));
        QVERIFY(!(out + err).contains("Hunter2"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "app_command_line_test.moc"
