#!/usr/bin/python3
"""Measures how the finder's boxes sit on the annotated plates, for the reader's training.

    plate-evaluate --read=no FOLDER > finder.jsonl        # for each folder of photos
    measure_reading_boxes.py finder.jsonl... > training/plate_train/finder_boxes.py

End to end the reader reads the finder's box (widened by the reader), not the annotated one, and
the finder's box hugs the character row: tight above and below, at times a character short or
one too many at the ends. The reader's training crops real plates the same way by drawing edge
offsets from this table. Each row is one picture's box on its plate, its four edges' offsets from
the annotated box's in units of the annotated width (left, right) and height (top, bottom),
positive to the right and down. The box is the first of the picture's boxes that overlaps the
annotated plate by at least a fifth (intersection over union): a box elsewhere teaches the reader
nothing. Only pictures of the training quarters that training always sees are measured (FNV-1a of
the file name mod 4 = 2 or 3): never the validation quarter, nor the inner one that
`--hold-out-inner` compares settings on. The output depends only on the input lines.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plate_train.split import fnv1a32  # noqa: E402

MIN_IOU = 0.2


def iou(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    if w <= 0 or h <= 0:
        return 0.0
    inter = w * h
    return inter / ((a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter)


def offsets(line):
    truth = line.get("truth")
    if not truth or line.get("error"):
        return None
    tw, th = truth[2] - truth[0], truth[3] - truth[1]
    for plate in line.get("plates") or []:
        box = plate["box"]
        if iou(box, truth) >= MIN_IOU:
            return ((box[0] - truth[0]) / tw, (box[2] - truth[2]) / tw,
                    (box[1] - truth[1]) / th, (box[3] - truth[3]) / th)
    return None


def main(paths):
    rows, seen, missed = [], 0, 0
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for text in f:
                line = json.loads(text)
                name = os.path.basename(line["input"])
                if fnv1a32(name.encode("utf-8")) % 4 < 2:
                    continue
                seen += 1
                found = offsets(line)
                if found is None:
                    missed += 1
                    continue
                rows.append((name, found))
    rows.sort()
    print('"""Edge offsets of the finder\'s boxes from the annotated plates on the training quarters\n'
          "(FNV-1a mod 4 = 2 or 3) of the photo folders: left, right in annotated widths, top,\n"
          "bottom in annotated heights, positive to the right and down. Written by\n"
          'training/finder/measure_reading_boxes.py from plate-evaluate --read=no."""')
    print()
    print(f"# {len(rows)} boxes on {seen} pictures; on {missed} no box overlapped the plate.")
    print("OFFSETS = (")
    for name, o in rows:
        print(f"    ({o[0]:+.3f}, {o[1]:+.3f}, {o[2]:+.3f}, {o[3]:+.3f}),  # {name}")
    print(")")
    print(f"{seen} pictures, {len(rows)} boxes on the plate", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1:])
