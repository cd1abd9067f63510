// Pipelines that the video tests run for themselves: making a test video, scaling a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plate::video::testing {

// Runs a gst_parse_launch description to its end; false on an error (a plugin missing, say).
bool RunToEnd(const std::string& description);

// Whether GStreamer has all of these elements.
bool HasElements(const std::vector<std::string>& names);

// A tight RGBx picture of width x height through "videoscale add-borders=false" to the 384 x 288
// frame, as the pipelines' frame branch scales it: the frame's RGBx bytes, tight.
std::vector<std::uint8_t> ScaledLikeTheFrame(const std::vector<std::uint8_t>& rgbx, int width,
                                             int height);

}  // namespace plate::video::testing
