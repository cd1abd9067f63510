// The program's options, and the executable's answers to them.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"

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
