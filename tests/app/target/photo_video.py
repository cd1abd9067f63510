#!/usr/bin/python3
"""Makes a 1280 x 720 video of annotated photo folders for the window's live figures.

Each photo is fitted into 1280 x 720 with its aspect kept (black bars at the sides or at the top
and bottom, as a 16:9 camera would frame it), written as a JPEG and held for --hold frames of a
30 frames-per-second Motion JPEG AVI that GStreamer makes. Its annotation is scaled and moved
alike. Writes OUT/photos.avi and OUT/photos.tsv (folder, photo, first frame, frames, plate box
x y width height in the video's pixels). The photos stay outside the repository: OUT is a scratch
folder.

    /usr/bin/python3 tests/app/target/photo_video.py --out /tmp/video \
        ../shared/data/plates-eu ../shared/data/plates-us-dev
"""
import argparse
import os
import subprocess

import cv2
import numpy as np

WIDTH, HEIGHT = 1280, 720


def annotations(folder):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            fields = f.readline().rstrip("\n").split("\t")
        picture = os.path.join(folder, fields[0])
        if os.path.exists(picture):
            yield picture, [int(v) for v in fields[1:5]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--hold", type=int, default=4)
    parser.add_argument("--quality", type=int, default=92)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    frames = os.path.join(args.out, "frames")
    os.makedirs(frames, exist_ok=True)
    rows, frame = [], 0
    for folder in args.folders:
        for picture, (x, y, w, h) in annotations(folder):
            image = cv2.imread(picture, cv2.IMREAD_COLOR)
            scale = min(WIDTH / image.shape[1], HEIGHT / image.shape[0])
            fw, fh = round(image.shape[1] * scale), round(image.shape[0] * scale)
            left, top = (WIDTH - fw) // 2, (HEIGHT - fh) // 2
            canvas = np.zeros((HEIGHT, WIDTH, 3), np.uint8)
            canvas[top:top + fh, left:left + fw] = cv2.resize(
                image, (fw, fh), interpolation=cv2.INTER_AREA)
            still = os.path.join(frames, "photo%05d.jpg" % len(rows))
            cv2.imwrite(still, canvas, [cv2.IMWRITE_JPEG_QUALITY, args.quality])
            for i in range(args.hold):
                link = os.path.join(frames, "frame%05d.jpg" % (frame + i))
                if os.path.lexists(link):
                    os.remove(link)
                os.symlink(os.path.basename(still), link)
            box = [round(x * scale) + left, round(y * scale) + top, round(w * scale),
                   round(h * scale)]
            rows.append([os.path.basename(folder.rstrip("/")), os.path.basename(picture),
                         frame, args.hold] + box)
            frame += args.hold
    with open(os.path.join(args.out, "photos.tsv"), "w", encoding="utf-8") as f:
        for row in rows:
            f.write("\t".join(str(v) for v in row) + "\n")
    video = os.path.join(args.out, "photos.avi")
    subprocess.run(["gst-launch-1.0", "-q", "multifilesrc",
                    "location=" + os.path.join(frames, "frame%05d.jpg"), "index=0",
                    "stop-index=%d" % (frame - 1),
                    "caps=image/jpeg,framerate=30/1",
                    # The decoder gives each frame its time; the frames are encoded again alike.
                    "!", "jpegdec", "!", "jpegenc", "quality=%d" % args.quality,
                    "!", "avimux", "!", "filesink", "location=" + video], check=True)
    print("%s: %d photos, %d frames" % (video, len(rows), frame))


if __name__ == "__main__":
    main()
