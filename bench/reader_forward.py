#!/usr/bin/python3
"""Times a reader model's forward as the reader runs it: OpenCV's dnn, one thread, one plate.

For each model: the median forward of one input [1, 1, 32, 128], each layer's share (OpenCV's
own profile), and one forward of N inputs against N forwards of one (N = 2, 3), with whether
every item's scores come out bit for bit the same. A read costs the forward plus some 50
microseconds (docs/READER.md), so this says whether a model fits a time budget before it is
trained well. Run it pinned to one core of a quiet machine:

    taskset -c 14 /usr/bin/python3 bench/reader_forward.py models/reader.onnx other.onnx
"""
import argparse
import time

import cv2
import numpy as np


def load(path):
    net = cv2.dnn.readNetFromONNX(path)
    net.setPreferableBackend(cv2.dnn.DNN_BACKEND_OPENCV)
    net.setPreferableTarget(cv2.dnn.DNN_TARGET_CPU)
    return net


def median_ms(net, blob, runs):
    net.setInput(blob, "input")
    net.forward("logits")
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        net.setInput(blob, "input")
        net.forward("logits")
        times.append(time.perf_counter() - start)
    return float(np.median(times)) * 1e3


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=400)
    parser.add_argument("models", nargs="+")
    args = parser.parse_args()
    cv2.setNumThreads(1)
    inputs = np.random.default_rng(1).random((3, 1, 32, 128), dtype=np.float32)
    for path in args.models:
        net = load(path)
        one = median_ms(net, inputs[:1], args.runs)
        _, layer_ticks = net.getPerfProfile()
        names = net.getLayerNames()
        print("%s: forward of one plate %.3f ms (median of %d)" % (path, one, args.runs))
        for name, ticks in zip(names, layer_ticks.ravel()):
            ms = float(ticks) * 1e3 / cv2.getTickFrequency()
            if ms >= 0.001:
                print("  %-40s %.3f ms" % (name.replace("onnx_node!", ""), ms))
        singles = []
        for item in inputs:
            net.setInput(item[np.newaxis], "input")
            singles.append(net.forward("logits").copy())
        for n in (2, 3):
            # A net of its own, so that neither run changes its input's shape between calls.
            batched = load(path)
            batched.setInput(inputs[:n], "input")
            scores = batched.forward("logits")
            same = all(np.array_equal(scores[i:i + 1], singles[i]) for i in range(n))
            print("  %d plates in one forward %.3f ms, one at a time %.3f ms, same scores: %s"
                  % (n, median_ms(batched, inputs[:n], args.runs), n * one,
                     "yes" if same else "NO"))


if __name__ == "__main__":
    main()
