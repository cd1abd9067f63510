"""Annotated folders in the shared format: for every picture a `.txt` of the same name with one
tab-separated line `<image file> <x> <y> <width> <height> <plate text>`. A folder of photos has
a plate box inside each picture; a folder of crops has the whole picture as the box. Kept free of
PyTorch, so that the fitting scripts read folders as training does."""

import os

from . import alphabet

PICTURE_EXTENSIONS = (".jpg", ".jpeg", ".png", ".bmp")


def read_annotation(path):
    """The annotation's picture file, its box (x, y, width, height) and its text (A-Z, 0-9)."""
    with open(path, encoding="utf-8") as f:
        fields = f.readline().rstrip("\r\n").split("\t")
    if len(fields) < 6:
        raise ValueError(f"{path}: expected 6 tab-separated fields, got {len(fields)}")
    x, y, w, h = (int(round(float(v))) for v in fields[1:5])
    return fields[0], (x, y, w, h), alphabet.plate_text(fields[5])


def annotated_pictures(folder):
    """(file name, path, box, text) of every picture of `folder` with an annotation beside it,
    in name order."""
    for entry in sorted(os.listdir(folder)):
        if not entry.lower().endswith(PICTURE_EXTENSIONS):
            continue
        note = os.path.join(folder, os.path.splitext(entry)[0] + ".txt")
        if not os.path.exists(note):
            continue
        _, box, text = read_annotation(note)
        yield entry, os.path.join(folder, entry), box, text


def is_whole(box, width, height):
    """Whether the box is the whole picture of width x height (a crop), a pixel either way."""
    x, y, w, h = box
    return x <= 1 and y <= 1 and x + w >= width - 1 and y + h >= height - 1
