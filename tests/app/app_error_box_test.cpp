// The one way errors reach the user: the full-stop rule, the message box, and handlers that go on.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "app/error_box.h"
#include "plate/errors.h"
#include "recorded_errors.h"

class ErrorBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QCoreApplication::setApplicationName("plate-localizer"); }

    void addsFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letter") << "Stream write error"
                                << "Stream write error.";
        QTest::newRow("closing quote") << "'abc' is not a valid floating point value"
                                       << "'abc' is not a valid floating point value.";
        QTest::newRow("ends in full stop") << "done."
                                           << "done.";
        QTest::newRow("'-' comes before '.'") << "a-"
                                              << "a-";
        QTest::newRow("'!' comes before '.'") << "wait!"
                                              << "wait!";
        QTest::newRow("space comes before '.'") << "x "
                                                << "x ";
        QTest::newRow("'/' comes after '.'") << "a/"
                                             << "a/.";
        QTest::newRow("digit") << "Local mean standard=0"
                               << "Local mean standard=0.";
        QTest::newRow("Chinese last character") << "Cannot create file 運算"
                                                << "Cannot create file 運算.";
    }
    void addsFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(app::WithFullStop(message), shown);
    }

    void handlerErrorsReachThePresenter_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("no error") << 0 << QStringList();
        QTest::newRow("conversion error")
            << 1 << QStringList{"'abc' is not a valid floating point value."};
        QTest::newRow("standard exception") << 2 << QStringList{"Stream write error."};
        QTest::newRow("not an exception class") << 3 << QStringList{""};
    }
    void handlerErrorsReachThePresenter() {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        testing_app::RecordedErrors errors;
        bool after = false;
        app::RunHandler([kind] {
            if (kind == 1)
                throw plate::ConversionError("'abc' is not a valid floating point value");
            if (kind == 2) throw std::runtime_error("Stream write error");
            if (kind == 3) throw 42;
        });
        after = true;  // the caller goes on
        QVERIFY(after);
        QCOMPARE(errors.texts, texts);
        for (const QString& caption : errors.captions)
            QCOMPARE(caption, QString("plate-localizer"));
    }

    // The real box: error icon, only an OK button, the application's name as caption.
    void showsCriticalMessageBox() {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        app::ShowException("Cannot create file 原始.bmp");
        QCOMPARE(title, QString("plate-localizer"));
        QCOMPARE(text, QString("Cannot create file 原始.bmp."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void narrowBoxKeepsItsCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("no text") << "plate-localizer"
                                 << "";
        QTest::newRow("one letter") << "plate-localizer"
                                    << "x";
        QTest::newRow("long caption") << "plate-localizer, a caption far longer than its message"
                                      << "Stream write error";
    }
    // However short the message, the box leaves its title bar room for the whole caption in a
    // bold face and for the bar's icon and buttons (a hundred pixels at the least).
    void narrowBoxKeepsItsCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        const QString previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(caption);
        int width = 0;
        QFont font;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            font = box->font();
            box->button(QMessageBox::Ok)->click();
        });
        app::ShowException(text);
        QCoreApplication::setApplicationName(previousName);
        font.setBold(true);
        const int captionWidth = QFontMetrics(font).horizontalAdvance(caption);
        QVERIFY2(width >= captionWidth + 100,
                 qPrintable(QString("box %1, caption %2").arg(width).arg(captionWidth)));
    }

    void presenterIsRestored() {
        QStringList outer;
        const app::ErrorPresenter previous =
            app::SetErrorPresenter([&](const QString&, const QString& text) { outer << text; });
        {
            testing_app::RecordedErrors inner;
            app::ShowException("inner");
            QCOMPARE(inner.texts, QStringList{"inner."});
        }
        app::ShowException("outer");
        QCOMPARE(outer, QStringList{"outer."});
        app::SetErrorPresenter(previous);
    }
};

QTEST_MAIN(ErrorBoxTest)
#include "app_error_box_test.moc"
