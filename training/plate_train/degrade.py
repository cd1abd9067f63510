"""Geometry and camera effects shared by the synthetic plates and the augmented real crops: a
crop quad warped to a rectangle of the crop's own (camera) size, then blur, lighting, noise and
JPEG at that size, as a picture the reader would get."""

import cv2
import numpy as np


def warp_quad(src, quad, out_w, out_h):
    """The region of src inside quad (4 x 2 points: top-left, top-right, bottom-right,
    bottom-left) as an out_w x out_h picture. A region much larger than the output is first
    reduced with INTER_AREA so that the warp does not alias."""
    quad = np.asarray(quad, dtype=np.float32)
    side = max(np.linalg.norm(quad[3] - quad[0]), np.linalg.norm(quad[2] - quad[1]), 1.0)
    reduction = out_h / side
    if reduction < 0.6:
        factor = min(1.0, reduction * 1.5)
        w = max(1, int(round(src.shape[1] * factor)))
        h = max(1, int(round(src.shape[0] * factor)))
        quad = quad * np.float32([w / src.shape[1], h / src.shape[0]])
        src = cv2.resize(src, (w, h), interpolation=cv2.INTER_AREA)
    target = np.float32([[0, 0], [out_w, 0], [out_w, out_h], [0, out_h]])
    matrix = cv2.getPerspectiveTransform(quad, target)
    return cv2.warpPerspective(src, matrix, (out_w, out_h), flags=cv2.INTER_LINEAR,
                               borderMode=cv2.BORDER_REPLICATE)


def jitter_quad(rng, x0, y0, x1, y1, rotation_deg, shear, corner):
    """The rectangle (x0, y0)-(x1, y1) rotated about its centre, sheared horizontally, and each
    corner moved by up to `corner` of the rectangle's size: a plate seen a little askew."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    w, h = x1 - x0, y1 - y0
    pts = np.float32([[-w / 2, -h / 2], [w / 2, -h / 2], [w / 2, h / 2], [-w / 2, h / 2]])
    pts[:, 0] += pts[:, 1] * rng.uniform(-shear, shear)
    pts += rng.uniform(-corner, corner, size=(4, 2)).astype(np.float32) * np.float32([w, h])
    a = np.deg2rad(rng.uniform(-rotation_deg, rotation_deg))
    rot = np.float32([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])
    return pts @ rot.T + np.float32([cx, cy])


def camera_effects(rng, img, char_px, strength=1.0):
    """Blur, uneven light, contrast, noise and JPEG on a gray 8-bit picture whose characters
    are about char_px high (blur stays below what would make them unreadable)."""
    x = img.astype(np.float32)
    h, w = x.shape
    if rng.random() < 0.4 * strength:
        sigma = rng.uniform(0.3, 0.9) * max(0.5, char_px / 20.0)
        x = cv2.GaussianBlur(x, (0, 0), sigma)
    if rng.random() < 0.1 * strength:
        k = int(rng.integers(3, 6))
        kernel = np.zeros((k, k), np.float32)
        kernel[k // 2, :] = 1.0 / k
        x = cv2.filter2D(x, -1, kernel)
    if rng.random() < 0.35 * strength:
        gx, gy = rng.uniform(-1, 1, size=2)
        ramp = (np.arange(w)[None, :] / max(w, 1) - 0.5) * gx + (np.arange(h)[:, None] / max(h, 1) - 0.5) * gy
        x = x * (1.0 + rng.uniform(0.2, 0.8) * ramp)
    if rng.random() < 0.08 * strength:
        # A shadow edge across the plate.
        cut = rng.uniform(0.2, 0.8) * w
        slope = rng.uniform(-1.0, 1.0)
        cols = np.arange(w)[None, :] + slope * (np.arange(h)[:, None] - h / 2)
        x = np.where(cols < cut, x * rng.uniform(0.35, 0.7), x)
    if rng.random() < 0.6:
        lo, hi = x.min(), x.max()
        span = max(hi - lo, 1.0)
        new_span = min(span, 255.0) * rng.uniform(0.35, 1.0)
        x = (x - lo) / span * new_span + rng.uniform(0, 255 - new_span)
    if rng.random() < 0.3:
        g = rng.uniform(0.6, 1.6)
        x = 255.0 * (np.clip(x, 0, 255) / 255.0) ** g
    if rng.random() < 0.55 * strength:
        x = x + rng.normal(0.0, rng.uniform(1.0, 8.0), size=x.shape).astype(np.float32)
    out = np.clip(x + 0.5, 0, 255).astype(np.uint8)
    if rng.random() < 0.4 * strength:
        ok, buf = cv2.imencode(".jpg", out, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(25, 92))])
        out = cv2.imdecode(buf, cv2.IMREAD_GRAYSCALE)
    return out
