/*
 * Turns each plate's box into gray-picture pixels and stores what the reader finds there in that
 * plate. The model loads first, because the region file is looked up from the reader's model path.
 * Later reads reuse both.
 */
#include "localize/plate_reading.h"

#include <algorithm>
#include <cmath>

#include "localize/localizer.h"

namespace plate::localize {

Box BoxInReadingPicture(const Box& box, const ReadingPicture& picture) {
    const auto clip = [](double value, int limit) {
        // Clamped while still a double: converting an out-of-range double to int is undefined.
        return int(std::clamp(value, 0.0, double(limit)));
    };
    const int w = picture.gray.width, h = picture.gray.height;
    // At scaleX 2.5, x0 = 101 gives floor(40.4) = 40 and x1 = 199 gives ceil(79.6) = 80.
    return {clip(std::floor(box.x0 / picture.scaleX), w),
            clip(std::floor(box.y0 / picture.scaleY), h),
            clip(std::ceil(box.x1 / picture.scaleX), w),
            clip(std::ceil(box.y1 / picture.scaleY), h), box.score};
}

PlateReading::PlateReading(const ReadingOptions& options)
    : options_(options), reader_(ResolveModelPath(options)) {
    if (!options.region.empty())
        region_ =
            reader::LoadRegionFormats(reader::FindRegionFile(options.region, reader_.modelPath()));
}

void PlateReading::read(const ReadingPicture& picture, std::vector<Plate>& plates) {
    reader::ReadOptions read;
    // A crop from another tool is the plate, edge to edge: widening would only clip.
    read.widen = !options_.asPlate;
    // Null without a region; otherwise points into this object, which outlives the loop.
    read.region = region_ ? &*region_ : nullptr;
    for (Plate& plate : plates)
        plate.reading = reader_.read(picture.gray, BoxInReadingPicture(plate.box, picture), read);
}

}  // namespace plate::localize
