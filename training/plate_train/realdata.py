"""The annotated folders' plates for training (the format: annotations.py), kept in gray around
their boxes, and the views of them that training and its figures read."""

import os
from dataclasses import dataclass

import cv2
import numpy as np

from . import annotations, degrade, finder_boxes, preprocess, split

@dataclass
class Plate:
    folder: str          # the folder's own name, for the figures per folder
    name: str            # the picture's file name (decides the validation quarter)
    text: str            # registration, A-Z and 0-9
    region: np.ndarray   # gray 8-bit part of the picture around the box (the whole crop)
    box: tuple           # x, y, width, height of the plate inside region
    whole: bool          # the box is the whole picture (a crop folder)
    validation: bool


def load_folder(folder):
    """Every annotated picture of folder, the part around its plate kept in gray."""
    folder = folder.rstrip("/")
    label = os.path.basename(folder)
    plates = []
    for entry, path, (x, y, w, h), text in annotations.annotated_pictures(folder):
        if not text or w < 2 or h < 2:
            continue
        gray = cv2.imread(path, cv2.IMREAD_GRAYSCALE)
        if gray is None:
            raise ValueError(f"{folder}/{entry}: not a picture OpenCV can read")
        H, W = gray.shape
        whole = annotations.is_whole((x, y, w, h), W, H)
        # Keep room for the widest margin and rotation the augmentation uses.
        x0, y0 = max(0, int(x - 0.6 * w)), max(0, int(y - 0.9 * h))
        x1, y1 = min(W, int(x + 1.6 * w) + 1), min(H, int(y + 1.9 * h) + 1)
        region = np.ascontiguousarray(gray[y0:y1, x0:x1])
        plates.append(Plate(label, entry, text, region, (x - x0, y - y0, w, h), whole,
                            split.is_validation(entry)))
    if not plates:
        raise ValueError(f"{folder}: no annotated picture (a .txt beside each picture)")
    return plates


def reading_crop(plate, widen=0.1):
    """The crop the C++ reader reads: a crop folder's whole picture, or a photo's box widened by
    `widen` of its width on each side and of its height above and below (0 for the bare box)."""
    if plate.whole:
        return plate.region
    x, y, w, h = plate.box
    H, W = plate.region.shape
    x0, x1 = max(0, int(round(x - widen * w))), min(W, int(round(x + w + widen * w)))
    y0, y1 = max(0, int(round(y - widen * h))), min(H, int(round(y + h + widen * h)))
    return plate.region[y0:y1, x0:x1]


# How far a drawn finder box may cut into the plate (in its width and height): a box that cuts
# a character away leaves nothing to read, and its text would teach the network to make one up.
_FINDER_CUT = (0.15, 0.15, 0.25, 0.25)   # left, right, top, bottom
_FINDER_SPREAD = (0.02, 0.02, 0.04, 0.04)

# The photos' other crops: how far beyond the annotated box the left and right sides may reach
# (in its width), where a frame's edge, a bolt or a sticker stands beside the row; and the
# finder's measured offsets moved by this many times _FINDER_SPREAD.
CROPS = {"photo_margin": 0.2, "finder_spread": 1.0}


def set_crops(photo_margin, finder_spread):
    CROPS.update(photo_margin=photo_margin, finder_spread=finder_spread)


def finder_view(plate, rng):
    """The rectangle the reader crops of a photo's plate when the finder gives the box: edge
    offsets drawn from the finder's own boxes on training photos (finder_boxes.py), moved a
    little, cut at most _FINDER_CUT into the plate, then widened by 10 % each way as the reader
    widens a localizer's box. Returns x0, y0, x1, y1 in the plate's region."""
    x, y, w, h = plate.box
    row = finder_boxes.OFFSETS[int(rng.integers(len(finder_boxes.OFFSETS)))]
    left, right, top, bottom = np.asarray(row) + rng.normal(
        0.0, np.asarray(_FINDER_SPREAD) * CROPS["finder_spread"])
    left, top = min(left, _FINDER_CUT[0]), min(top, _FINDER_CUT[2])
    right, bottom = max(right, -_FINDER_CUT[1]), max(bottom, -_FINDER_CUT[3])
    bx0, bx1 = x + left * w, x + w + right * w
    by0, by1 = y + top * h, y + h + bottom * h
    bw, bh = bx1 - bx0, by1 - by0
    return bx0 - 0.1 * bw, by0 - 0.1 * bh, bx1 + 0.1 * bw, by1 + 0.1 * bh


def augmented(plate, rng, strong=False, finder=0.0):
    """A training view of a real plate: margins from tight to generous around the box (a crop
    folder's picture mostly as it is), a little rotation and perspective, another camera size,
    blur, light, noise, JPEG. A photo's plate is cropped, with probability `finder`, as the
    finder's box would be (finder_view). Returns the 8-bit 32 x 128 resized crop."""
    if strong:
        return _strongly_augmented(plate, rng)
    x, y, w, h = plate.box
    if not plate.whole and finder > 0.0 and rng.random() < finder:
        x0, y0, x1, y1 = finder_view(plate, rng)
        rotation, shear, corner = 1.5, 0.04, 0.01
    elif plate.whole:
        m = rng.uniform(-0.05, 0.03, size=4)
        x0, x1 = x - m[0] * w, x + w + m[1] * w
        y0, y1 = y - m[2] * h, y + h + m[3] * h
        rotation, shear, corner = 2.5, 0.06, 0.015
    else:
        x0 = x - w * rng.uniform(-0.03, CROPS["photo_margin"])
        x1 = x + w + w * rng.uniform(-0.03, CROPS["photo_margin"])
        y0 = y - h * rng.uniform(-0.06, 0.35)
        y1 = y + h + h * rng.uniform(-0.06, 0.35)
        rotation, shear, corner = 3.0, 0.08, 0.02
    quad = degrade.jitter_quad(rng, x0, y0, x1, y1, rotation, shear, corner)
    native_h = y1 - y0
    native_w = x1 - x0
    if rng.random() < 0.4:
        scale = 1.0
    else:
        low = min(1.0, max(14.0 / max(native_h, 1.0), 0.12))
        scale = float(np.exp(rng.uniform(np.log(low), np.log(1.15))))
    out_h = max(8, int(round(native_h * scale)))
    out_w = max(8, int(round(native_w * scale * rng.uniform(0.9, 1.1))))
    crop = degrade.warp_quad(plate.region, quad, out_w, out_h)
    # Characters fill about half a plate's height; blur is bounded by that size.
    crop = degrade.camera_effects(rng, crop, 0.5 * out_h, strength=0.7)
    return preprocess.resize_crop(crop)


def _strongly_augmented(plate, rng):
    """A wider spread of views than augmented(): margins from inside the box to well around it
    for crops as for photos, more rotation and perspective, the camera size always changed,
    camera effects at full strength and the polarity inverted now and then, so that the network
    sees each real plate in many more guises than it could learn by heart."""
    x, y, w, h = plate.box
    if plate.whole:
        m = rng.uniform(-0.07, 0.08, size=4)
        x0, x1 = x - m[0] * w, x + w + m[1] * w
        y0, y1 = y - m[2] * h, y + h + m[3] * h
    else:
        x0 = x - w * rng.uniform(-0.04, 0.25)
        x1 = x + w + w * rng.uniform(-0.04, 0.25)
        y0 = y - h * rng.uniform(-0.08, 0.45)
        y1 = y + h + h * rng.uniform(-0.08, 0.45)
    quad = degrade.jitter_quad(rng, x0, y0, x1, y1, 5.0, 0.14, 0.04)
    native_h, native_w = y1 - y0, x1 - x0
    low = min(1.0, max(12.0 / max(native_h, 1.0), 0.1))
    scale = float(np.exp(rng.uniform(np.log(low), np.log(1.3))))
    out_h = max(8, int(round(native_h * scale)))
    out_w = max(8, int(round(native_w * scale * rng.uniform(0.82, 1.18))))
    crop = degrade.warp_quad(plate.region, quad, out_w, out_h)
    crop = degrade.camera_effects(rng, crop, 0.5 * out_h, strength=1.0)
    if rng.random() < 0.2:
        crop = 255 - crop
    return preprocess.resize_crop(crop)
