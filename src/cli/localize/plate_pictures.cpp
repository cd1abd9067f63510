/*
 * Builds the label text for a plate, draws outlines and labels into a picture, and cuts a plate's
 * pixels out of it. MarkPlates changes the picture it is given, while CropOf copies, so crops
 * meant to be free of markings must be taken before the marking. Boxes are half-open: x1 and y1
 * lie one past the last pixel.
 */
#include "cli/localize/plate_pictures.h"

#include <algorithm>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace plate::cli {

namespace {

// In the picture's red, green, blue order; the window's live overlay draws the same two.
const cv::Scalar BestColour(0, 220, 0), OtherColour(255, 220, 0);
const cv::Scalar LabelInk(0, 0, 0);

}  // namespace

// Confidence 0.87 with a reading gives "87%  ABC1234 0.93", two spaces between the parts. A
// reading with empty text shows "?", and snprintf cuts a part longer than 95 bytes.
std::string PlateLabel(const Box& box, std::optional<double> confidence,
                       const reader::Reading* reading) {
    char text[96];
    std::string label;
    if (confidence) {
        std::snprintf(text, sizeof text, "%.0f%%", 100 * *confidence);
        label = text;
    }
    if (reading) {
        std::snprintf(text, sizeof text, "%s %.2f",
                      reading->text.empty() ? "?" : reading->text.c_str(), reading->confidence);
        label += (label.empty() ? "" : "  ") + std::string(text);
    }
    if (label.empty()) {
        std::snprintf(text, sizeof text, "score %.2f", box.score);
        label = text;
    }
    return label;
}

void MarkPlates(picture::RgbImage& picture, const std::vector<Box>& plates,
                const std::vector<std::string>& labels) {
    if (picture.width <= 0 || picture.height <= 0) return;
    // The Mat wraps the picture's own samples without copying, so all drawing lands in the
    // picture.
    cv::Mat image(picture.height, picture.width, CV_8UC3, picture.samples.data());
    const int side = std::min(picture.width, picture.height);
    // A smaller side of 3000 gives 12 pixels; below 1000 the minimum of 3 holds.
    const int thickness = std::max(3, side / 250);
    // Hershey's simplex font, its capitals about 22 units high at scale 1: a 40th of the side.
    const double scale = std::max(0.5, side / 40.0 / 22.0);
    const int ink = std::max(1, int(scale * 2));
    // Counts down so that index 0, the best plate, is drawn last; the test comes before the
    // decrement because the index is unsigned.
    for (std::size_t i = plates.size(); i-- > 0;) {
        const Box& box = plates[i];
        if (box.empty()) continue;
        const cv::Scalar colour = i == 0 ? BestColour : OtherColour;
        // The outline around the box, outside its pixels, so that it hides none of the plate.
        const int half = thickness / 2 + 1;
        // With thickness 3, half is 2: the line is centred on x0 - 2 and covers x0 - 3 to x0 - 1,
        // just clear of the box.
        cv::rectangle(image, cv::Point(box.x0 - half, box.y0 - half),
                      cv::Point(box.x1 - 1 + half, box.y1 - 1 + half), colour, thickness,
                      cv::LINE_8);
        // Labels are matched by index, so a list of another length draws none.
        if (labels.size() != plates.size()) continue;
        int baseline = 0;
        const cv::Size size =
            cv::getTextSize(labels[i], cv::FONT_HERSHEY_SIMPLEX, scale, ink, &baseline);
        const int bandHeight = size.height + baseline + 2 * ink;
        int top = box.y0 - half - thickness - bandHeight;
        if (top < 0) top = box.y1 + half + thickness;  // no room above: below the box
        // Shifts the band left to fit the picture's width; the inner max keeps the upper limit
        // from falling below 0, which std::clamp requires.
        const int left = std::clamp(box.x0 - half - thickness / 2, 0,
                                    std::max(0, picture.width - size.width - 2 * ink));
        cv::rectangle(image, cv::Rect(left, top, size.width + 2 * ink, bandHeight), colour,
                      cv::FILLED);
        // putText takes the baseline's left end, so the band's baseline part stays below for
        // descenders.
        cv::putText(image, labels[i], cv::Point(left + ink, top + ink + size.height),
                    cv::FONT_HERSHEY_SIMPLEX, scale, LabelInk, ink, cv::LINE_AA);
    }
}

picture::RgbImage CropOf(const picture::RgbImage& picture, const Box& box) {
    const int x0 = std::clamp(box.x0, 0, picture.width), x1 = std::clamp(box.x1, 0, picture.width);
    const int y0 = std::clamp(box.y0, 0, picture.height),
              y1 = std::clamp(box.y1, 0, picture.height);
    // A box wholly outside collapses here: x from 100 to 120 in a picture 80 wide clamps to 80 and
    // 80.
    if (x1 <= x0 || y1 <= y0) return {};
    picture::RgbImage crop(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        std::copy(picture.at(x0, y), picture.at(x0, y) + std::size_t(crop.width) * 3,
                  crop.row(y - y0));
    return crop;
}

}  // namespace plate::cli
