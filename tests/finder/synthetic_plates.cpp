/*
 * Builds repeatable gray test scenes and the measures that judge boxes against them. A plate
 * picture starts from the plain ground, gains a holder, a plate and then its characters, and
 * reaches the finder as a view. The rectangle it was drawn from later serves as the truth for the
 * overlap score.
 */
#include "synthetic_plates.h"

#include <opencv2/imgproc.hpp>

namespace plate::finder::testing {

cv::Mat DrawGround(cv::Size picture) {
    cv::Mat ground(picture, CV_8UC1);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ground.at<std::uint8_t>(y, x) = std::uint8_t(90 + 60 * y / std::max(1, picture.height));
    cv::Mat noise(picture, CV_8UC1);
    // The fixed seed gives the same noise for the same size. Negative draws saturate to 0 in the
    // 8-bit matrix, so noise only brightens the ramp.
    cv::RNG rng(12345);
    rng.fill(noise, cv::RNG::NORMAL, 0, 4);
    ground += noise;
    // A kerb and a bumper: long horizontal edges, as a street has.
    cv::rectangle(ground,
                  cv::Rect(0, picture.height * 3 / 4, picture.width, picture.height / 40 + 1),
                  cv::Scalar(40), cv::FILLED);
    cv::rectangle(ground,
                  cv::Rect(picture.width / 5, picture.height / 3, picture.width * 3 / 5,
                           picture.height / 30 + 1),
                  cv::Scalar(200), cv::FILLED);
    return ground;
}

cv::Mat DrawPlate(const PlateDrawing& d) {
    cv::Mat picture = DrawGround(d.picture);
    const cv::Scalar plateColour(d.lightCharacters ? 30 : 225);
    const cv::Scalar inkColour(d.lightCharacters ? 235 : 20);
    // The holder reaches 3 pixels past the plate on each side, and is drawn first because the
    // plate is filled over it.
    cv::rectangle(picture, d.plate + cv::Size(6, 6) - cv::Point(3, 3), cv::Scalar(50), cv::FILLED);
    cv::rectangle(picture, d.plate, plateColour, cv::FILLED);
    // Characters `characterShare` of the plate's height, drawn one by one a fifth of their height
    // apart (as on a plate; the font's own spacing lets neighbours touch), the row centred on the
    // plate.
    const int font = cv::FONT_HERSHEY_SIMPLEX;
    double height = d.characterShare * d.plate.height;
    int baseline = 0;
    const double unitHeight = cv::getTextSize("H", font, 1.0, 1, &baseline).height;
    const auto rowWidth = [&](double h, int thickness) {
        double width = 0;
        for (char c : d.text)
            width += (c == ' ' ? 0.4 * h
                               : cv::getTextSize(std::string(1, c), font, h / unitHeight, thickness,
                                                 &baseline)
                                         .width +
                                     0.2 * h);
        // Takes off the gap after the last character. `height` is captured by reference, so it
        // follows the shrinking below and equals `h` in each call.
        return width - 0.2 * height;
    };
    int thickness = std::max(1, int(height / 8));
    // Narrower than the plate: smaller characters until the row fits with a margin.
    while (rowWidth(height, thickness) > 0.9 * d.plate.width) {
        height *= 0.95;
        // Stroke thickness affects the measured width, so it is renewed before the next test.
        thickness = std::max(1, int(height / 8));
    }
    double x = d.plate.x + (d.plate.width - rowWidth(height, thickness)) / 2;
    // putText takes the baseline: a plate at y 400, 120 high, with characters 54 high gives 487,
    // leaving 33 pixels above and below.
    const int baseY = int(d.plate.y + (d.plate.height + height) / 2);
    for (char c : d.text) {
        if (c == ' ') {
            x += 0.4 * height;
            continue;
        }
        const std::string glyph(1, c);
        cv::putText(picture, glyph, cv::Point(int(x), baseY), font, height / unitHeight, inkColour,
                    thickness, cv::LINE_AA);
        x += cv::getTextSize(glyph, font, height / unitHeight, thickness, &baseline).width +
             0.2 * height;
    }
    return picture;
}

GrayView ViewOf(const cv::Mat& gray) {
    // The view points into the matrix, which must outlive it.
    return {gray.ptr<std::uint8_t>(0), gray.cols, gray.rows, gray.step[0]};
}

double Iou(const Box& box, const cv::Rect& plate) {
    const cv::Rect found(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    // Without overlap the intersection is empty and the score 0; two equal boxes shifted by half
    // their width score 1/3.
    const double common = (found & plate).area();
    return common / (found.area() + plate.area() - common);
}

std::string BestBoxText(const Box& box) {
    return "best box " + std::to_string(box.x0) + "," + std::to_string(box.y0) + " - " +
           std::to_string(box.x1) + "," + std::to_string(box.y1);
}

}  // namespace plate::finder::testing
