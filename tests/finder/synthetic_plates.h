// Pictures with a plate drawn on them: a plate-coloured rectangle with a row of characters on a
// street-like ground, the same for the same arguments.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "finder/gray_view.h"
#include "finder/plate_finder.h"

namespace plate::finder::testing {

struct PlateDrawing {
    cv::Size picture;
    cv::Rect plate;                // where the plate lies, in the picture's pixels
    bool lightCharacters = false;  // light characters on a dark plate instead of dark on light
    std::string text = "AB 123 CD";
    // The characters' height as a share of the plate's: most of it on a European plate, under
    // half on a North American one.
    double characterShare = 0.7;
};

// A gray picture: a ramp with noise and a few bars for ground, the plate with its characters
// (Hershey simplex, as high as `characterShare` of the plate), a dark holder around the plate.
cv::Mat DrawPlate(const PlateDrawing& drawing);
// The same ground without a plate or any text.
cv::Mat DrawGround(cv::Size picture);

GrayView ViewOf(const cv::Mat& gray);

// Intersection over union of a found box (exclusive corners) and a drawn plate.
double Iou(const Box& box, const cv::Rect& plate);
// "best box x0,y0 - x1,y1", for a failed expectation's message.
std::string BestBoxText(const Box& box);

}  // namespace plate::finder::testing
