// The one place where boxes change pixels: between the 384 x 288 frame that a picture is fitted
// to, the reduced picture a decoder may give (its work pixels), and the picture's own pixels.
// Every box here is a Box: exclusive far corners.
#pragma once

#include "localize/box.h"
#include "plate/frame.h"
#include "plate/result_image.h"

namespace plate::localize {

// The pixels of a width x height picture that a box of frame pixels covers, when the frame was
// fitted from that picture by area averaging: frame column c covers the picture's columns
// [c w / 384, (c + 1) w / 384), so a box starts where its first frame column starts and ends
// where its last one ends. The identity for a picture of the frame's own size.
Box FrameToPicture(const Box& frameBox, int width, int height);

// The frame pixels whose area-average takes in the picture pixels of `pictureBox`: the first
// frame column whose area starts at or before x0, up to the one that holds x1 - 1.
Box PictureToFrame(const Box& pictureBox, int width, int height);

// A box of a picture decoded at 1 / `reduction` of its size, in the file's own pixels
// (fileWidth x fileHeight), clipped to them.
Box WorkToPicture(const Box& workBox, int reduction, int fileWidth, int fileHeight);

// The engine's window (inclusive corners, frame pixels, possibly reaching outside the frame) as
// a box of the frame: clipped to it, far corners made exclusive; empty when it lies wholly
// outside. The one conversion from the engine's PixelWindow.
Box FrameBoxOfWindow(const PixelWindow& window);

}  // namespace plate::localize
