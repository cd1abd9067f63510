#!/usr/bin/python3
"""Fits the region layer's two factors for the shipped reader model and writes them as C++.

    fit_region_factors.py --evaluate-tool=BUILD/src/cli/plate-evaluate --regions=eu,us,us \
        --output=src/reader/region_factors.inc FOLDER...

The layer (src/reader/region_choice.h, docs/READER.md "How the layer chooses") weighs, for each
plate, the most probable reading that fits one of the region's formats (probability q, the most
probable path through the model's steps) against the most probable one that fits none (p):

- FittingProbabilityRatio r: the fitting one is chosen when q >= r p. Fitted by maximum likelihood
  of "the fitting one is the annotated text" = 1 / (1 + r p / q) (a logistic curve of ln(q / p)
  with its slope held at 1: Bayes' rule with the steps' probabilities as the likelihoods and r as
  the prior odds of a plate of no listed format), over the plates where the model's best reading
  fits no format (p > q: elsewhere any r up to 1 chooses the fitting one) and exactly one of the
  two readings is the annotated text.
- UnfittingConfidenceFactor: with that ratio, how much less often a chosen reading that fits no
  format is exact than a fitting one of the same confidence: (exact / sum of calibrated
  confidences) of the unfitting choices over the same quotient of the fitting ones.

plate-evaluate reads the training quarters of the folders (`--subset=training`: the validation
quarter, a file name whose 32-bit FNV-1a hash is 0 modulo 4, is never fitted on), each in its
region (`--regions`, one per folder, in order), a folder of crops (every annotated box the whole
picture) read whole (`--as-plate`), photographs end to end; its JSON lines give what the layer
weighed for the best box (`region_weighing`). The confidences are the model's calibration
(`--calibration`, beside the model). Both factors are rounded to two decimals, so that the same
model and folders give the same file, byte for byte: when the model changes, run the script
again.
"""

import argparse
import json
import math
import os
import subprocess
import sys

import cv2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plate_train import annotations, calibrate  # noqa: E402

NEWTON_STEPS = 50


def is_crop_folder(folder):
    """Whether every annotated box of the folder is its whole picture (a folder of crops)."""
    seen = 0
    for _, path, box, _ in annotations.annotated_pictures(folder):
        picture = cv2.imread(path, cv2.IMREAD_UNCHANGED)
        if picture is None:
            continue
        if not annotations.is_whole(box, picture.shape[1], picture.shape[0]):
            return False
        seen += 1
    return seen > 0


def weighed_plates(tool, folder, region, jobs):
    """(truth, fitting (text, p) or None, unfitting (text, p) or None) per training picture."""
    command = [tool, "--subset=training", "--region=" + region, "--jobs=%d" % jobs, folder]
    if is_crop_folder(folder):
        command.insert(1, "--as-plate")
    lines = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    plates = []
    for line in lines.splitlines():
        record = json.loads(line)
        weighing = record.get("region_weighing")
        if record.get("error") or not weighing:
            continue
        pick = lambda side: (side["text"], side["probability"]) if side else None
        plates.append((record["truth_text"], pick(weighing["fitting"]), pick(weighing["unfitting"])))
    return plates


def fit_ratio(plates):
    """The maximum-likelihood r, and the plates it was fitted on (right fitting, right unfitting)."""
    cases = []
    for truth, fitting, unfitting in plates:
        # Only where the model's best reading fits no format does the ratio decide anything.
        if (fitting and unfitting and unfitting[1] > fitting[1]
                and (fitting[0] == truth) != (unfitting[0] == truth)):
            cases.append((math.log(fitting[1] / unfitting[1]), 1.0 if fitting[0] == truth else 0.0))
    right = sum(y for _, y in cases)
    if right == 0 or right == len(cases):
        sys.exit("fit_region_factors: the plates do not tell the two readings apart (%d cases, "
                 "%d with the fitting reading right)" % (len(cases), right))
    # P = 1 / (1 + exp(-(x + c))) with c = -ln r: Newton's method on the one parameter.
    c = 0.0
    for _ in range(NEWTON_STEPS):
        gradient = hessian = 0.0
        for x, y in cases:
            p = 1 / (1 + math.exp(-(x + c)))
            gradient += y - p
            hessian += p * (1 - p)
        c += gradient / hessian
    return math.exp(-c), int(right), len(cases) - int(right)


def fit_factor(plates, ratio, platt):
    """The unfitting choices' (exact / confidence) over the fitting choices'; the counts."""
    sums = {True: [0, 0, 0.0], False: [0, 0, 0.0]}  # fits: [readings, exact, confidence]
    for truth, fitting, unfitting in plates:
        chosen = fitting or unfitting
        if fitting and unfitting and fitting[1] < ratio * unfitting[1]:
            chosen = unfitting
        entry = sums[chosen is fitting]
        entry[0] += 1
        entry[1] += chosen[0] == truth
        entry[2] += float(calibrate.confidence(math.log(chosen[1]), *platt))
    fits, unfits = sums[True], sums[False]
    if not fits[1] or not unfits[2]:
        sys.exit("fit_region_factors: too few readings to weigh the two kinds")
    return (unfits[1] / unfits[2]) / (fits[1] / fits[2]), fits, unfits


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--evaluate-tool", required=True, help="plate-evaluate")
    parser.add_argument("--regions", required=True,
                        help="the region of each folder, in order, separated by commas")
    parser.add_argument("--calibration", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "models", "reader.calibration"))
    parser.add_argument("--output", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    regions = args.regions.split(",")
    if len(regions) != len(args.folders):
        parser.error("--regions names %d regions for %d folders" % (len(regions), len(args.folders)))

    plates = []
    for folder, region in zip(args.folders, regions):
        found = weighed_plates(args.evaluate_tool, folder, region, args.jobs)
        print("%s (%s): %d training pictures read" % (folder, region, len(found)), file=sys.stderr)
        plates += found
    ratio, right_fitting, right_unfitting = fit_ratio(plates)
    ratio = round(ratio, 2)
    factor, fits, unfits = fit_factor(plates, ratio, calibrate.read(args.calibration))
    factor = round(factor, 2)
    print("FittingProbabilityRatio %.2f from %d plates where one of the two readings is right "
          "(%d the fitting one)" % (ratio, right_fitting + right_unfitting, right_fitting),
          file=sys.stderr)
    for name, (count, exact, confidence) in (("fitting", fits), ("unfitting", unfits)):
        print("  %s choices: %d, %.1f %% exact at mean confidence %.2f"
              % (name, count, 100 * exact / count, confidence / count), file=sys.stderr)
    print("UnfittingConfidenceFactor %.2f" % factor, file=sys.stderr)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write("// Written by training/region/fit_region_factors.py for the shipped reader model "
                "(docs/READER.md).\n")
        f.write("inline constexpr double FittingProbabilityRatio = %.2f;\n" % ratio)
        f.write("inline constexpr double UnfittingConfidenceFactor = %.2f;\n" % factor)


if __name__ == "__main__":
    main()
