#include "camera/still_picture.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "camera/full_frame_images.h"
#include "picture/bmp_reader.h"
#include "picture/frame_loader.h"
#include "picture/image_file.h"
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

QImage FullFrameImage(const plate::video::FullFrame& frame) {
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < frame.height; ++y)
        CopyOpaque(frame.pixels.data() + std::size_t(y) * frame.width * 4,
                   reinterpret_cast<quint32*>(image.scanLine(y)), std::size_t(frame.width));
    return image;
}

QImage ReadFullStillFrame(const QString& path) {
    const std::vector<std::uint8_t> bytes = plate::picture::ReadFileBytes(NativePath(path));
    const plate::picture::DecodedImage decoded =
        plate::picture::DecodeImage(bytes, /*reduceLargeJpegs=*/false);
    const plate::picture::RgbImage& rgb = decoded.pixels;
    // Blue, green, red, unused: the byte order of Format_RGB32, as the pipelines deliver it.
    std::vector<std::uint8_t> bgrx(std::size_t(rgb.width) * rgb.height * 4);
    for (std::size_t i = 0, n = std::size_t(rgb.width) * rgb.height; i < n; ++i) {
        bgrx[4 * i] = rgb.samples[3 * i + 2];
        bgrx[4 * i + 1] = rgb.samples[3 * i + 1];
        bgrx[4 * i + 2] = rgb.samples[3 * i];
    }
    plate::video::FullFrame full;
    plate::video::TakeFullFrame(bgrx.data(), std::size_t(rgb.width) * 4, rgb.width, rgb.height,
                                full);
    return FullFrameImage(full);
}

}  // namespace camera
