// The localizers that read a picture at its own size (the character-row finder) are given the
// source's frame at full size, where small plates keep their characters; their boxes come back to
// the 384 x 288 preview through the library's one mapping (localize/pixel_mapping.h). The
// edge-density localizer keeps reading the 384 x 288 frame, as the designed command does.
#pragma once

#include <QImage>
#include <array>
#include <vector>

#include "finder/gray_picture.h"
#include "localize/box.h"
#include "localize/localizer.h"

namespace app {

// Whether the localizer reads pictures at their own size (the localizers' table says so).
bool ReadsFullFrames(const plate::localize::Localizer& localizer);

// The Rec. 601 luma of a picture (OpenCV's rounding, as the finder's own ToGray), into `gray`,
// whose memory is reused; a Format_Grayscale8 picture (a source's gray full-size frame) is taken
// as it is.
void FullFrameGray(const QImage& full, plate::finder::GrayPicture& gray);

// The gray levels of `full` as the finder reads them: a Format_Grayscale8 picture's own pixels,
// read in place while `full` lives, or any other picture's converted into `buffer` (FullFrameGray).
plate::finder::GrayView FullFrameGrayView(const QImage& full, plate::finder::GrayPicture& buffer);

// Localizes the full-size frame: `out` holds the plates in its pixels. `gray` is the caller's
// buffer, reused from call to call (a gray frame needs none). Throws as
// Localizer::localizePicture.
void LocalizeFullFrame(plate::localize::Localizer& localizer, const QImage& full,
                       plate::finder::GrayPicture& gray, plate::localize::Localization& out);

// Boxes of a full-size frame of `fullSize` as boxes of its 384 x 288 frame, scores kept.
std::vector<plate::Box> BoxesInFrame(const std::vector<plate::Box>& fullBoxes, QSize fullSize);

// The last few pairs of a source, so that the frame the preview shows (which may have come a
// notice before or after its pair) finds its full-size frame. A frame is told by its pixel
// buffer: the preview keeps the very image the source gave.
class RecentPairs {
  public:
    void add(const QImage& frame, const QImage& full);
    // The full-size frame of `frame`, or a null image when none of the kept pairs holds it.
    QImage fullOf(const QImage& frame) const;
    void clear();

  private:
    struct Pair {
        QImage frame, full;
    };
    std::array<Pair, 3> pairs_;
    std::size_t next_ = 0;
};

}  // namespace app
