#!/usr/bin/python3
"""Times the Python module against plate-bench's figures for the same work.

  benchmark.py finder FOLDER     find_plates on the folder's pictures, already decoded (gray, as
                                 plate-bench's finder/photos times them: a JPEG's own Y; and BGR)
  benchmark.py density FRAMES    localize_density on 384 x 288 frames (the frame.png files that
                                 plate-localize --dump-stages=FRAMES writes, as plate-bench's
                                 full_run/photos runs them), read where they lie and copied
                                 into the cache first as plate-bench's host copies them
  benchmark.py threads FOLDER    find_plates throughput on 1 and on 2 threads

Each picture's median over the passes, then the median and the mean of those over the pictures
(plate-bench's statistic), in microseconds. Run with PYTHONPATH at the built module, pinned to
cores (taskset -c 2 for one thread, taskset -c 0,1 for two), on a quiet machine.
"""

import argparse
import pathlib
import statistics
import sys
import threading
import time

import cv2
import numpy as np

import plate_localizer as pl


def pictures_of(folder):
    return sorted(p for p in pathlib.Path(folder).iterdir()
                  if p.suffix.lower() in (".jpg", ".jpeg", ".png", ".bmp"))


def reduction_of(path, image):
    """plate-bench's reduction of a picture: for a large JPEG the strongest of 1/2, 1/4, 1/8
    that leaves at least 768 x 576 pixels, as plate-localize reads it by default; otherwise 1."""
    height, width = image.shape[:2]
    if path.suffix.lower() in (".jpg", ".jpeg"):
        for reduction in (8, 4, 2):
            if -(-width // reduction) >= 768 and -(-height // reduction) >= 576:
                return reduction
    return 1


def decoded_as_the_bench_decodes(path):
    """plate-bench's pictures in colour: large JPEGs decoded reduced (reduction_of)."""
    image = pl.read_image(path)
    flags = {8: cv2.IMREAD_REDUCED_COLOR_8, 4: cv2.IMREAD_REDUCED_COLOR_4,
             2: cv2.IMREAD_REDUCED_COLOR_2}
    reduction = reduction_of(path, image)
    return image if reduction == 1 else cv2.imread(str(path), flags[reduction])


def gray_as_the_bench_decodes(path):
    """plate-bench's pictures as the finder reads them: a JPEG's own Y, large JPEGs reduced (by
    libjpeg, as OpenCV's reduced gray decode asks it too)."""
    image = pl.read_image(path, gray=True)
    flags = {8: cv2.IMREAD_REDUCED_GRAYSCALE_8, 4: cv2.IMREAD_REDUCED_GRAYSCALE_4,
             2: cv2.IMREAD_REDUCED_GRAYSCALE_2}
    reduction = reduction_of(path, image)
    return image if reduction == 1 else cv2.imread(str(path), flags[reduction])


def per_picture_medians(call, images, passes, warm=False):
    """With `warm`, each image is copied just before its call, as plate-bench copies each frame
    into its host before the run: the call then finds it in the cache, as a frame just decoded."""
    times = [[] for _ in images]
    buffers = {}
    for _ in range(passes):
        for i, image in enumerate(images):
            if warm:  # into a buffer kept for the size, as the host keeps its frame
                buffer = buffers.setdefault(image.shape, np.empty_like(image))
                np.copyto(buffer, image)
                image = buffer
            start = time.perf_counter()
            call(image)
            times[i].append(time.perf_counter() - start)
    return [statistics.median(t) * 1e6 for t in times]


def report(label, medians):
    print(f"{label:34s} median {statistics.median(medians):9.1f} us   "
          f"mean {statistics.fmean(medians):9.1f} us   over {len(medians)} pictures")


def finder(arguments):
    bgr = [decoded_as_the_bench_decodes(p) for p in pictures_of(arguments.folder)]
    gray = [gray_as_the_bench_decodes(p) for p in pictures_of(arguments.folder)]
    localizer = pl.Localizer(read=False)  # plate-bench times the localizers alone
    for _ in range(arguments.rounds):
        report("find_plates, gray array", per_picture_medians(localizer.find_plates, gray,
                                                              arguments.passes))
        report("find_plates, BGR array", per_picture_medians(localizer.find_plates, bgr,
                                                             arguments.passes))


def density(arguments):
    frames = [pl.read_image(p) for p in sorted(pathlib.Path(arguments.folder).rglob("frame.png"))]
    assert frames and all(f.shape == (288, 384, 3) for f in frames)
    localizer = pl.Localizer(read=False)  # plate-bench times the localizers alone
    for _ in range(arguments.rounds):
        report("localize_density, 384 x 288", per_picture_medians(localizer.localize_density,
                                                                  frames, arguments.passes))
        report("localize_density, frame in cache", per_picture_medians(
            localizer.localize_density, frames, arguments.passes, warm=True))


def threads(arguments):
    gray = [gray_as_the_bench_decodes(p) for p in pictures_of(arguments.folder)]

    def work():
        localizer = pl.Localizer(read=False)  # plate-bench times the localizers alone
        for _ in range(arguments.passes):
            for image in gray:
                localizer.find_plates(image)

    for _ in range(arguments.rounds):
        rates = {}
        for count in (1, 2):
            workers = [threading.Thread(target=work) for _ in range(count)]
            start = time.perf_counter()
            for w in workers:
                w.start()
            for w in workers:
                w.join()
            rates[count] = count * arguments.passes * len(gray) / (time.perf_counter() - start)
            print(f"{count} thread(s): {rates[count]:8.1f} pictures/s")
        print(f"2 threads / 1 thread: {rates[2] / rates[1]:.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["finder", "density", "threads"])
    parser.add_argument("folder")
    parser.add_argument("--passes", type=int, default=20)
    parser.add_argument("--rounds", type=int, default=1, help="repeat the measurement")
    parser.add_argument("--opencv-threads", type=int, default=None,
                        help="cv2.setNumThreads: OpenCV's own threads, shared with the finder's "
                             "calls (plate-bench keeps the finder to its calling thread: 1)")
    arguments = parser.parse_args()
    if arguments.opencv_threads is not None:
        cv2.setNumThreads(arguments.opencv_threads)
    if arguments.what != "threads" and arguments.passes < 1:
        sys.exit("--passes must be at least 1")
    {"finder": finder, "density": density, "threads": threads}[arguments.what](arguments)


if __name__ == "__main__":
    main()
