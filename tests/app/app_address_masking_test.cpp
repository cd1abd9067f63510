// The address table against what the window prints, shows and logs: its command-line errors, its
// description of the source, and the camera's log while the window's source fails (every address
// names a local port that refuses connections).

#include <QLabel>
#include <QLoggingCategory>
#include <QMutex>
#include <QtTest>

#include "address_table.h"
#include "app/Unit1.h"
#include "app/command_line.h"
#include "recorded_errors.h"

namespace {

using plate::video::testing::AddressTable;
using plate::video::testing::RefusingPort;
using plate::video::testing::ShownSecret;

// Every message of the program's log while it lives, whatever the thread.
class RecordedLog {
  public:
    RecordedLog() {
        QLoggingCategory::setFilterRules(QStringLiteral("plate.camera.info=true"));
        current_ = this;
        previous_ = qInstallMessageHandler(&Record);
    }
    ~RecordedLog() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines() const {
        const QMutexLocker lock(&mutex_);
        return lines_;
    }

  private:
    static void Record(QtMsgType, const QMessageLogContext&, const QString& text) {
        const QMutexLocker lock(&current_->mutex_);
        current_->lines_ << text;
    }
    static inline RecordedLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QStringList lines_;
};

}  // namespace

class AddressMaskingTest : public QObject {
    Q_OBJECT

  private slots:
    void commandLineAndDescription() {
        for (const auto& c : AddressTable(std::to_string(RefusingPort()))) {
            const QString address = QString::fromStdString(c.address);
            const QString shown = QString::fromStdString(c.shown);
            const app::CommandLine chosen = app::ParseCommandLine({"--source=" + address});
            QVERIFY2(chosen.action == app::CommandLine::Action::Run, c.name.c_str());
            QCOMPARE(chosen.source.kind, camera::SourceKind::Url);
            QCOMPARE(camera::DisplayText(chosen.source), "stream " + shown);
            QCOMPARE(camera::SafeToShow(address), shown);

            const app::CommandLine refused = app::ParseCommandLine({"--bogus=" + address});
            QVERIFY2(refused.action == app::CommandLine::Action::Refuse, c.name.c_str());
            QCOMPARE(refused.error, "unknown argument: --bogus=" + shown);
        }
    }

    // The window on each address: the source fails at once; nothing that it logs, shows in a
    // message box or writes on its face holds a piece of the password.
    void windowAndLog() {
        const auto table = AddressTable(std::to_string(RefusingPort()));
        for (const auto& c : table) {
            RecordedLog log;
            testing_app::RecordedErrors errors;
            plate::LocalizationEngine engine;
            camera::SourceChoice choice =
                camera::ParseSourceChoice(QString::fromStdString(c.address));
            TForm1 form(choice, engine);
            form.show();
            QTRY_VERIFY_WITH_TIMEOUT(log.lines().join('\n').contains("source stopped"), 20000);
            const QString logged = log.lines().join('\n');
            QVERIFY2(logged.contains(QString::fromStdString(c.shown)), qPrintable(logged));
            QStringList shown = errors.texts + errors.captions;
            shown << form.windowTitle();
            for (const QLabel* label : form.findChildren<QLabel*>()) shown << label->text();
            const std::string everything = (logged + '\n' + shown.join('\n')).toStdString();
            QVERIFY2(ShownSecret(everything).empty(), (c.name + ": " + everything).c_str());
        }
    }
};

QTEST_MAIN(AddressMaskingTest)
#include "app_address_masking_test.moc"
