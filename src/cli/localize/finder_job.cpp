/*
 * Runs the character-row localizer on a picture that is already decoded and gathers its outcome in
 * a report. The plates are stored before any output is attempted, so a failure while drawing or
 * writing adds an error but leaves the boxes in place. When a result file is asked for, the
 * picture is scaled to the frame and the boxes are mapped from file pixels to frame pixels.
 */
#include "cli/localize/finder_job.h"

#include <algorithm>
#include <exception>

#include "cli/common/localizer.h"
#include "cli/common/output_file.h"
#include "cli/localize/plane_views.h"
#include "picture/bmp_writer.h"
#include "picture/frame_scaler.h"
#include "picture/image_error.h"
#include "picture/png_codec.h"

namespace plate::cli {

namespace {

// The plates' outlines on the frame: a box of the picture's pixels [x0, x1) covers frame columns
// from x0 * 384 / width to (x1 * 384 - 1) / width.
void FramePlates(picture::RgbImage& frame, const std::vector<Box>& plates, int width,
                 int height) {
    // Counting down draws plate 0 last, so its outline stays on top where boxes overlap; an empty
    // list draws nothing.
    for (std::size_t i = plates.size(); i-- > 0;) {
        const Box& p = plates[i];
        // The product is taken in 64 bits before dividing. With a width of 1920 and a frame of
        // 384, a box [100, 200) covers columns 20 to 39: 38400 / 1920 and 76799 / 1920.
        const int x0 = int(std::int64_t(p.x0) * frame.width / width);
        const int x1 = int((std::int64_t(p.x1) * frame.width - 1) / width);
        const int y0 = int(std::int64_t(p.y0) * frame.height / height);
        const int y1 = int((std::int64_t(p.y1) * frame.height - 1) / height);
        const auto put = [&](int x, int y) {
            // The second ring of plate 0 lies one pixel outside its box, so it can fall at -1 or
            // past the last column or row.
            if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
            std::uint8_t* pixel = frame.at(x, y);
            pixel[0] = 255, pixel[1] = 0, pixel[2] = 0;
        };
        for (int t = 0; t < (i == 0 ? 2 : 1); ++t) {
            for (int x = x0 - t; x <= x1 + t; ++x) put(x, y0 - t), put(x, y1 + t);
            for (int y = y0 - t; y <= y1 + t; ++y) put(x0 - t, y), put(x1 + t, y);
        }
    }
}

}  // namespace

ImageReport ProcessWithFinder(const ImageJob& job, const Options& options,
                              const picture::DecodedImage& decoded) {
    ImageReport report;
    report.input = job.input;
    report.width = decoded.fileWidth;
    report.height = decoded.fileHeight;
    try {
        report.plates = LocalizePicture(decoded, Localizer::Characters, options.plates, nullptr);
        report.stoppedIn = "completed";
        if (job.resultFile) {
            try {
                const ColorFrame frame = picture::ScaleToFrame(decoded);
                picture::RgbImage image = FrameImage(frame.data());
                FramePlates(image, *report.plates, decoded.fileWidth, decoded.fileHeight);
                WriteOutputFile(*job.resultFile, IsPngPath(*job.resultFile)
                                                     ? picture::EncodePng(image)
                                                     : picture::EncodeBmp(image));
            } catch (const picture::ImageError& error) {
                report.error = error.what();
            }
        }
    } catch (const std::exception& failure) {
        report.error = failure.what();
    }
    return report;
}

}  // namespace plate::cli
