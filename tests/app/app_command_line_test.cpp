// The program's options, and the executable's answers to them.
#include <QBuffer>
#include <QDir>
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
        QTest::newRow("--source VALUE")
            << QStringList{"--source", "test"} << Action::Run << SourceKind::TestPattern << "";
        QTest::newRow("--source=VALUE")
            << QStringList{"--source=none"} << Action::Run << SourceKind::None << "";
        QTest::newRow("the last --source counts")
            << QStringList{"--source", "none", "--source", "device:2"} << Action::Run
            << SourceKind::Device << "";
        QTest::newRow("stream") << QStringList{"--source", "rtsp://u:pw@cam/live"} << Action::Run
                                << SourceKind::Url << "";
        QTest::newRow("help") << QStringList{"--source", "test", "-h"} << Action::ShowHelp
                              << SourceKind::TestPattern << "";
        QTest::newRow("--source without value")
            << QStringList{"--source"} << Action::Refuse << SourceKind::Device << "needs a value";
        QTest::newRow("unknown option") << QStringList{"--fast"} << Action::Refuse
                                        << SourceKind::Device << "unknown argument: --fast";
        QTest::newRow("stray argument") << QStringList{"picture.png"} << Action::Refuse
                                        << SourceKind::Device << "unknown argument";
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
        if (action == Action::Refuse)
            QVERIFY2(line.error.contains(errorPart), qPrintable(line.error));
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
             {"A file that does not exist, an empty file, a picture that cannot be read and a "
              "file that is neither a picture nor a video stop the program with a message (exit "
              "status 2)",
              "A camera that is missing or fails", "leave the panel showing its own grey face"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }

    void helpDescribesLiveLocalization() {
        const QString text = app::UsageText();
        for (const char* part : {"--live[=LOCALIZER]", "edge-density", "即時局部化", "Ctrl+Shift+L",
                                 "局部化方法", "right click"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }

    void parsesLive_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("localizer");
        QTest::newRow("off without the option")
            << QStringList{"--source", "test"} << Action::Run << "";
        QTest::newRow("--live: the first localizer")
            << QStringList{"--live"} << Action::Run << "edge-density";
        QTest::newRow("--live=KEY")
            << QStringList{"--source=none", "--live=edge-density"} << Action::Run << "edge-density";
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
            QVERIFY2(line.error.contains(
                         "--live=magic: no such localizer (one of: edge-density, character-rows)"),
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
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--source SOURCE"
                                << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "plate-localizer "
                                   << "";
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

    // Files that are no source at all stop the program at start with the reason, as a missing
    // file does, instead of opening on the panel's grey face.
    void refusesFilesThatAreNoSource_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty file") << QByteArray() << "empty.jpg"
                                    << "empty file";
        QTest::newRow("text named like a picture")
            << QByteArray("just some notes\n") << "notes.jpg"
            << "neither a picture (PNG, JPEG, BMP) nor a video that GStreamer recognises";
        QTest::newRow("text named like a video")
            << QByteArray("RIFF but not really\n") << "clip.mp4"
            << "neither a picture (PNG, JPEG, BMP) nor a video that GStreamer recognises";
    }
    void refusesFilesThatAreNoSource() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QProcess program;
        program.start(PLATE_LOCALIZER_EXECUTABLE, {"--source", path});
        QVERIFY(program.waitForFinished(60000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QVERIFY2(err.contains("plate-localizer: --source " + path + ": " + reason + "\n"),
                 qPrintable(err));
    }

    // A mistake on the command line: its one line and the hint to the help, not the whole help.
    void optionErrorIsOneLineAndTheHint() {
        QProcess program;
        program.start(PLATE_LOCALIZER_EXECUTABLE, {"--bogus"});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 2);
        QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n');
        // Qt may say something of its own environment first (XDG_RUNTIME_DIR, ...).
        lines.removeIf([](const QString& line) {
            return !line.startsWith("plate-localizer: ") && !line.startsWith("Try ");
        });
        QCOMPARE(lines, (QStringList{"plate-localizer: unknown argument: --bogus",
                                     "Try 'plate-localizer --help' for the options."}));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    // Without a display the program says so in one line and stops with the usage status, both
    // when no display is named and when the named one cannot be reached.
    void withoutDisplayOneLine_data() {
        QTest::addColumn<QString>("display");  // empty: DISPLAY unset
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("no display named") << ""
                                          << "DISPLAY and WAYLAND_DISPLAY are not set";
        QTest::newRow("display that is not there") << ":93"
                                                   << "display :93";
    }
    void withoutDisplayOneLine() {
        QFETCH(QString, display);
        QFETCH(QString, reasonPart);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            environment.remove(name);
        if (!display.isEmpty()) environment.insert("DISPLAY", display);
        environment.insert("XDG_RUNTIME_DIR", QDir::tempPath());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(PLATE_LOCALIZER_EXECUTABLE, {"--source", "test"});
        QVERIFY(program.waitForFinished(60000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QStringList lines = err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("plate-localizer: no display to open the window on"),
                 qPrintable(err));
        QVERIFY2(lines[0].contains(reasonPart), qPrintable(err));
    }

    void displayCheckFollowsThePlatform_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");  // NAME=VALUE
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing") << QStringList{} << QStringList{} << true;
        QTest::newRow("X11") << QStringList{} << QStringList{"DISPLAY=:0"} << false;
        QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"}
                                 << false;
        QTest::newRow("offscreen needs none")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
        QTest::newRow("-platform offscreen")
            << QStringList{"-platform", "offscreen"} << QStringList{} << false;
        QTest::newRow("xcb without DISPLAY")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"} << true;
        QTest::newRow("xcb with -display")
            << QStringList{"-platform=xcb", "-display", ":1"} << QStringList{} << false;
        QTest::newRow("wayland without WAYLAND_DISPLAY")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"} << true;
    }
    void displayCheckFollowsThePlatform() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(bool, missing);
        const auto lookup = [&](const char* name) {
            for (const QString& entry : environment)
                if (entry.section('=', 0, 0) == QLatin1StringView(name))
                    return entry.section('=', 1);
            return QString();
        };
        QCOMPARE(!app::MissingDisplay(arguments, lookup).isEmpty(), missing);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "app_command_line_test.moc"
