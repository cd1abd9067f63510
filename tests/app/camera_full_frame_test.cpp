// The source's full-size frames as the window reads them: a gray full-size image holds exactly the
// gray levels that the finder's own conversion makes of the colour frame (at its own size, and
// reduced above 1920 x 1080), and the character-row localizer finds the same plates on it as on
// the colour frame, so handing over gray instead of colour changes nothing that is shown.
#include <QPainter>
#include <QtTest>
#include <cstdint>
#include <random>
#include <vector>

#include "app/full_frame_localization.h"
#include "camera/full_frame_images.h"
#include "faint_plate.h"
#include "finder/gray_picture.h"
#include "localize/character_row_localizer.h"
#include "video/full_frame.h"

namespace {

using Kind = camera::FullFrameImages::Kind;

// `height` rows of random bytes, `stride` bytes each: BGRx pixels and any padding after them.
std::vector<std::uint8_t> RandomBgrx(int height, std::size_t stride, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(stride * std::size_t(height));
    for (std::uint8_t& byte : bytes) byte = std::uint8_t(random());
    return bytes;
}

// The finder's own gray of packed BGRx rows, through its red-green-blue-and-one-more conversion.
plate::finder::GrayPicture FindersGray(const std::uint8_t* bgrx, std::size_t stride, int width,
                                       int height) {
    std::vector<std::uint8_t> rgbx(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* in = bgrx + std::size_t(y) * stride + std::size_t(x) * 4;
            std::uint8_t* out = rgbx.data() + (std::size_t(y) * width + x) * 4;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    plate::finder::GrayPicture gray;
    plate::finder::ToGray(rgbx.data(), width, height, 4, gray);
    return gray;
}

int DifferingLevels(const QImage& image, const plate::finder::GrayPicture& gray) {
    int differing = 0;
    for (int y = 0; y < gray.height; ++y)
        for (int x = 0; x < gray.width; ++x)
            differing += image.constScanLine(y)[x] != gray.pixels[std::size_t(y) * gray.width + x];
    return differing;
}

// The faint plate's gray drawing as a colour frame whose channels differ, so that the gray
// levels come from the conversion's weights rather than from three equal channels.
QImage TintedColour(const QImage& gray) {
    QImage colour(gray.size(), QImage::Format_RGB32);
    for (int y = 0; y < gray.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(colour.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            const int level = gray.constScanLine(y)[x];
            out[x] = qRgb(level, qMin(255, level + 12), qMax(0, level - 20));
        }
    }
    return colour;
}

}  // namespace

class CameraFullFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void grayImageHoldsTheFindersGray_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");  // bytes after each row of the source's buffer
        // An odd width leaves the gray image's rows padded to four bytes.
        QTest::newRow("own size, odd width") << 641 << 7 << 12;
        QTest::newRow("own size, tight rows") << 1280 << 4 << 0;
        QTest::newRow("reduced to 1920 x 1080") << 2400 << 1350 << 0;
    }
    void grayImageHoldsTheFindersGray() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, padding);
        const std::size_t stride = std::size_t(width) * 4 + std::size_t(padding);
        const std::vector<std::uint8_t> bgrx = RandomBgrx(height, stride, unsigned(width));
        camera::FullFrameImages images;
        const QImage gray = images.take(bgrx.data(), stride, width, height, Kind::Gray);
        const auto [w, h] = plate::video::FullFrameSize(width, height);
        QCOMPARE(gray.format(), QImage::Format_Grayscale8);
        QCOMPARE(gray.size(), QSize(w, h));

        // At its own size the source's pixels; above 1920 x 1080 the colours reduced first.
        plate::video::FullFrame reduced;
        plate::video::TakeFullFrame(bgrx.data(), stride, width, height, reduced);
        QCOMPARE(
            DifferingLevels(gray, FindersGray(reduced.pixels.data(), std::size_t(w) * 4, w, h)), 0);

        // The colour image of the same buffer gives the same levels where the live run and the
        // menu command convert it, so the window reads what it read from colour frames.
        const QImage colour = images.take(bgrx.data(), stride, width, height, Kind::Colour);
        QCOMPARE(colour.format(), QImage::Format_RGB32);
        plate::finder::GrayPicture fromColour;
        app::FullFrameGray(colour, fromColour);
        QCOMPARE(DifferingLevels(gray, fromColour), 0);
        plate::finder::GrayPicture unused;
        const plate::finder::GrayView view = app::FullFrameGrayView(gray, unused);
        QCOMPARE(view.pixels, gray.constBits());  // read in place, not copied
        QCOMPARE(view.stride, std::size_t(gray.bytesPerLine()));
        QVERIFY(unused.pixels.empty());
    }

    // A gray image whose memory the caller let go of is filled again; one still held is not
    // written over.
    void heldImagesAreNotWrittenOver() {
        const int width = 64, height = 4;
        camera::FullFrameImages images;
        const std::vector<std::uint8_t> first = RandomBgrx(height, width * 4, 1);
        const std::vector<std::uint8_t> second = RandomBgrx(height, width * 4, 2);
        const QImage held = images.take(first.data(), width * 4, width, height, Kind::Gray);
        const QImage copy = held.copy();
        const QImage next = images.take(second.data(), width * 4, width, height, Kind::Gray);
        QVERIFY(held.constBits() != next.constBits());
        QCOMPARE(held, copy);
        QCOMPARE(DifferingLevels(next, FindersGray(second.data(), width * 4, width, height)), 0);
    }

    // The character-row localizer finds on a gray full-size frame exactly the plates (boxes and
    // scores) that it finds on the colour frame it came from.
    void grayFrameGivesTheColourFramesPlates() {
        int compared = 0;
        for (const testing_app::FaintPlate& drawing : testing_app::FaintPlates()) {
            const QImage colour = TintedColour(drawing.picture);
            camera::FullFrameImages images;
            const QImage gray = images.take(colour.constBits(), std::size_t(colour.bytesPerLine()),
                                            colour.width(), colour.height(), Kind::Gray);
            plate::localize::CharacterRowLocalizer localizer;
            plate::finder::GrayPicture buffer;
            plate::localize::Localization fromColour, fromGray;
            app::LocalizeFullFrame(localizer, colour, buffer, fromColour);
            app::LocalizeFullFrame(localizer, gray, buffer, fromGray);
            const std::vector<plate::Box> expected = fromColour.boxes(), got = fromGray.boxes();
            QCOMPARE(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                QCOMPARE(got[i].x0, expected[i].x0);
                QCOMPARE(got[i].y0, expected[i].y0);
                QCOMPARE(got[i].x1, expected[i].x1);
                QCOMPARE(got[i].y1, expected[i].y1);
                QCOMPARE(got[i].score, expected[i].score);
            }
            compared += int(got.size());
        }
        QVERIFY(compared > 0);  // some drawing gave plates to compare
    }
};

QTEST_GUILESS_MAIN(CameraFullFrameTest)
#include "camera_full_frame_test.moc"
