"""The model's input, exactly as the C++ reader builds it: the gray crop resized to 128 x 32
with OpenCV's INTER_AREA, then stretched between its 2nd and 98th percentile."""

import cv2
import numpy as np
import torch

WIDTH = 128
HEIGHT = 32
PIXELS = WIDTH * HEIGHT
# lo is the smallest value with at least ceil(0.02 * 4096) values at or below it, hi the smallest
# with at least ceil(0.98 * 4096): ranks 82 and 4015 counted from 1.
LOW_RANK = 82
HIGH_RANK = 4015


def resize_crop(gray):
    """A gray 8-bit crop of any size to the model's 128 x 32 (8-bit)."""
    return cv2.resize(gray, (WIDTH, HEIGHT), interpolation=cv2.INTER_AREA)


def stretch(resized):
    """One resized 8-bit crop (32 x 128) to the model's float32 input values."""
    ordered = np.sort(resized.reshape(-1))
    lo = np.float32(ordered[LOW_RANK - 1])
    hi = np.float32(ordered[HIGH_RANK - 1])
    x = (resized.astype(np.float32) - lo) / np.float32(max(hi - lo, 1.0))
    return np.clip(x, 0.0, 1.0).astype(np.float32)


def stretch_batch(resized):
    """The same stretch on a uint8 tensor N x 32 x 128, to a float tensor N x 1 x 32 x 128."""
    flat = resized.reshape(resized.shape[0], -1).to(torch.float32)
    ordered, _ = torch.sort(flat, dim=1)
    lo = ordered[:, LOW_RANK - 1 : LOW_RANK]
    hi = ordered[:, HIGH_RANK - 1 : HIGH_RANK]
    x = ((flat - lo) / torch.clamp(hi - lo, min=1.0)).clamp(0.0, 1.0)
    return x.reshape(-1, 1, HEIGHT, WIDTH)


def model_input(gray):
    """A gray crop to the 1 x 1 x 32 x 128 float32 array the ONNX model takes."""
    return stretch(resize_crop(gray))[None, None]
