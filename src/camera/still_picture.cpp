#include "camera/still_picture.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <span>

#include "picture/bmp_reader.h"
#include "picture/frame_loader.h"
#include "picture/jpeg_reader.h"
#include "picture/png_codec.h"
#include "plate/frame.h"

namespace camera {

namespace {

// The file name's bytes as the system spells them.
std::filesystem::path NativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QImage FrameImage(const plate::ColorFrame& colors) {
    QImage image(plate::FrameWidth, plate::FrameHeight, QImage::Format_RGB32);
    const plate::ColorValue* in = colors.data();
    for (int y = 0; y < plate::FrameHeight; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < plate::FrameWidth; ++x, ++in)
            out[x] =
                qRgb(int(plate::RedOf(*in)), int(plate::GreenOf(*in)), int(plate::BlueOf(*in)));
    }
    return image;
}

}  // namespace

bool IsSharedReaderPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Eight bytes tell the formats apart (PNG's signature is the longest).
    std::array<std::uint8_t, 8> head{};
    const qint64 got = file.read(reinterpret_cast<char*>(head.data()), qint64(head.size()));
    if (got <= 0) return false;
    const std::span<const std::uint8_t> bytes(head.data(), std::size_t(got));
    return plate::picture::LooksLikePng(bytes) || plate::picture::LooksLikeJpeg(bytes) ||
           plate::picture::LooksLikeBmp(bytes);
}

// The one place where the window reads a still picture: the command line's own route, the rows
// going straight into the frame's scaler, large JPEGs decoded at a reduced scale as plate-localize
// does by default.
QImage ReadStillFrame(const QString& path) {
    plate::picture::FrameLoader loader;
    plate::ColorFrame frame;
    loader.load(NativePath(path), /*reduceLargeJpegs=*/true, frame);
    return FrameImage(frame);
}

}  // namespace camera
