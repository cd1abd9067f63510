#include "faint_plate.h"

#include <opencv2/imgproc.hpp>

#include "synthetic_plates.h"

namespace testing_app {

namespace {

struct Drawing {
    cv::Size picture;
    int characterHeight;
    int stroke;
    int gap;  // between characters
    int ink;  // on a plate of 225
};

FaintPlate Draw(const Drawing& d) {
    cv::Mat gray = plate::finder::testing::DrawGround(d.picture);
    const char* text = "KA4821";
    const int width = d.characterHeight * 6 * 12 / 9, height = d.characterHeight * 10 / 7;
    const cv::Rect plate(d.picture.width / 2 - width / 2, d.picture.height * 3 / 5, width, height);
    cv::rectangle(gray, plate, cv::Scalar(225), cv::FILLED);
    const int font = cv::FONT_HERSHEY_SIMPLEX;
    int baseline = 0;
    const double scale =
        d.characterHeight / double(cv::getTextSize("H", font, 1, 1, &baseline).height);
    double x = plate.x + 0.06 * plate.width;
    for (const char* c = text; *c; ++c) {
        const std::string glyph(1, *c);
        cv::putText(gray, glyph,
                    cv::Point(int(x), plate.y + (plate.height + d.characterHeight) / 2), font,
                    scale, cv::Scalar(d.ink), d.stroke, cv::LINE_AA);
        x += cv::getTextSize(glyph, font, scale, d.stroke, &baseline).width + d.gap;
    }
    QImage picture(gray.data, gray.cols, gray.rows, int(gray.step[0]), QImage::Format_Grayscale8);
    return {picture.copy(), QRect(plate.x, plate.y, plate.width, plate.height),
            QStringLiteral("%1x%2 characters %3 px, strokes %4, gaps %5, ink %6")
                .arg(d.picture.width)
                .arg(d.picture.height)
                .arg(d.characterHeight)
                .arg(d.stroke)
                .arg(d.gap)
                .arg(d.ink)};
}

}  // namespace

std::vector<FaintPlate> FaintPlates() {
    std::vector<FaintPlate> plates;
    // The last ones fainter still: the finder looks again at a lower ink offset at a frame that
    // gives no row at all, and then finds the first ones' smudge on the 384 x 288 frame too.
    for (const Drawing& d :
         {Drawing{{1920, 1080}, 20, 3, 3, 140}, Drawing{{1920, 1080}, 20, 3, 5, 140},
          Drawing{{1440, 1080}, 20, 3, 3, 140}, Drawing{{1920, 1080}, 24, 2, 5, 170},
          Drawing{{1440, 1080}, 22, 2, 3, 170}, Drawing{{1920, 1080}, 24, 2, 3, 175},
          Drawing{{1920, 1080}, 24, 2, 5, 175}, Drawing{{1920, 1080}, 24, 2, 7, 175}})
        plates.push_back(Draw(d));
    return plates;
}

}  // namespace testing_app
