// A synthetic street scene with a car and its number plate, for trying the command line without
// a photograph at hand. The same picture every time.
#pragma once

#include "picture/rgb_image.h"
#include "plate/result_image.h"

namespace plate {

// 384 x 288: sky, houses, a road and a red car whose plate (dark characters on a light plate)
// lies at SamplePlate.
picture::RgbImage MakeSampleScene();

// Where the plate lies in the scene, bounds included.
inline constexpr PixelWindow SamplePlate{148, 186, 235, 207};

}  // namespace plate
