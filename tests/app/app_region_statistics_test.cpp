// The measurement tool's arithmetic on GrayPlane boxes.
#include <QLocale>
#include <QtTest>
#include <cmath>
#include <vector>

#include "app/region_statistics.h"
#include "app/regional_settings.h"
#include "plate/frame.h"

using app::PixelBox;

// Fills planes of doubles with known gray levels, has app::MeasureRegion measure a box in them,
// and checks the count, mean, deviation and the text that app::MeasurementText makes of the
// deviation. The table-driven tests pass their boxes from the _data functions through QFETCH,
// which works only for types known to Qt's metatype system, hence this registration. The locale
// test sends one fixed deviation through the settings of several number formats, so only the
// separator can change.
Q_DECLARE_METATYPE(app::PixelBox)

class RegionStatisticsTest : public QObject {
    Q_OBJECT

  private slots:
    void measures_data() {
        QTest::addColumn<PixelBox>("box");
        QTest::addColumn<QList<double>>("values");  // the box's gray levels, row by row
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        QTest::addColumn<QString>("text");
        // Both corners belong to the box, so 10..11 by 20..21 is four pixels. Their mean is 46 / 4
        // = 11.5 and each lies 1 away from it, so the deviation is 1.
        QTest::newRow("2 x 2 example")
            << PixelBox{10, 20, 11, 21} << QList<double>{10.5, 10.5, 12.5, 12.5} << 11.5 << 1.0
            << "Local mean standard=1";
        QTest::newRow("one gray level") << PixelBox{0, 0, 2, 1} << QList<double>{7, 7, 7, 7, 7, 7}
                                        << 7.0 << 0.0 << "Local mean standard=0";
        // The squared distances from the mean 3 add up to 6 * 9 = 54. Dividing by the count, 54 /
        // 6 = 9, gives 3; dividing by 5 would give about 3.29.
        QTest::newRow("population, not sample")
            << PixelBox{100, 5, 102, 6} << QList<double>{0, 0, 0, 6, 6, 6} << 3.0 << 3.0
            << "Local mean standard=3";
        // The box ends at the frame's last column and row. The squared distances 2.25 + 0.25 +
        // 0.25 + 2.25 make 5, and 5 / 4 = 1.25.
        QTest::newRow("15 significant digits")
            << PixelBox{383 - 1, 287 - 1, 383, 287} << QList<double>{1, 2, 3, 4} << 2.5
            << std::sqrt(1.25) << "Local mean standard=1.11803398874989";
    }
    void measures() {
        QFETCH(PixelBox, box);
        QFETCH(QList<double>, values);
        QFETCH(double, mean);
        QFETCH(double, deviation);
        QFETCH(QString, text);
        // Everything outside the box is far off, so reading outside it would show.
        std::vector<double> GrayPlane(plate::PlaneSize, 1000.0);
        int i = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; ++x) GrayPlane[plate::PixelIndex(x, y)] = values[i++];

        const app::RegionStatistics statistics = app::MeasureRegion(GrayPlane.data(), box);
        QCOMPARE(statistics.count, static_cast<std::int64_t>(values.size()));
        QCOMPARE(statistics.mean, mean);
        // QCOMPARE allows doubles a tiny relative difference, which shrinks to nothing at zero:
        // the one-gray-level row needs exactly 0.
        QCOMPARE(statistics.deviation, deviation);
        QCOMPARE(QString::fromStdString(app::MeasurementText(statistics.deviation)), text);
    }

    // The value is written with the decimal separator of the user's number format; a separator
    // that is not one ASCII character falls back to '.'.
    void textFollowsRegionalSettings_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C") << QLocale::c() << "Local mean standard=1.11803398874989";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << "Local mean standard=1,11803398874989";
        QTest::newRow("Traditional Chinese")
            << QLocale(QLocale::Chinese, QLocale::Taiwan) << "Local mean standard=1.11803398874989";
        QTest::newRow("Arabic separator")
            << QLocale(QLocale::Arabic, QLocale::Egypt) << "Local mean standard=1.11803398874989";
    }
    void textFollowsRegionalSettings() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const QLocale previous;
        QLocale::setDefault(locale);
        const plate::ConversionSettings settings = app::RegionalSettings();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the locale set for later tests.
        QLocale::setDefault(previous);
        QCOMPARE(QString::fromStdString(app::MeasurementText(std::sqrt(1.25), settings)), text);
    }

    void wholeFrame() {
        std::vector<double> GrayPlane(plate::PlaneSize);
        for (std::size_t i = 0; i < GrayPlane.size(); ++i) GrayPlane[i] = (i % 2) ? 20.0 : 10.0;
        const auto statistics = app::MeasureRegion(GrayPlane.data(), {0, 0, 383, 287});
        // 384 * 288 pixels, half of them 10 and half 20, so each is 5 away from the mean 15.
        QCOMPARE(statistics.count, std::int64_t{110592});
        QCOMPARE(statistics.mean, 15.0);
        QCOMPARE(statistics.deviation, 5.0);
    }
};

QTEST_GUILESS_MAIN(RegionStatisticsTest)
#include "app_region_statistics_test.moc"
