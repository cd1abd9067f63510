#!/usr/bin/python3
"""Fits the order of read plates (what a box and its reading say together) and writes it as a
C++ table.

    fit_ranking.py --localize-tool=BUILD/src/cli/plate-localize \
        --output=src/localize/plate_ranking_weights.inc FOLDER...

plate-localize runs each localizer over the annotated pictures of the folders and reads every
plate it finds; its JSON lines give each plate's box, its calibrated box confidence and its
reading. A plate is a plate row when its box holds the annotated plate's centre and overlaps the
plate by at least half (intersection over union), as plate-evaluate judges the best box. The
model is a logistic regression of "plate row" on a few general features of a plate
(src/localize/plate_ranking.h, computed here exactly as there):

    the log-odds of the box's confidence, clipped to 1e-4..1 - 1e-4; the log-odds of the
    reading's confidence when the text has as many characters as a registration (5 to 8), the
    lowest (that of 1e-4) otherwise; the reading's confidence when the text has 5 to 8
    characters, else 0; the reading's confidence when it holds a letter and a digit, else 0
    (a registration's shape counts as far as the reading is sure of it).

Its weights are found by Newton's method with an L2 penalty on the standardised weights (not on
the bias), a fixed number of steps from zero, so that the file depends on nothing but the tool's
lines. The penalty is chosen on the training pictures, by five-fold cross-validation and with
each source (camera or collection, as the file name tells) left out in turn, for the share of
pictures whose most probable plate is a plate row (of the penalties within one picture of the
best, the strongest). A localizer's plates are ordered by the model only when both
cross-validated figures beat the localizer's own order on the training pictures.

The validation quarter of the project (a picture whose file name's 32-bit FNV-1a hash is 0
modulo 4) is never fitted on: its figures, on standard error with the others, are those of
unseen pictures. The output file depends only on the tool's lines, so that the same code, model
and folders give the same file, byte for byte: when the reader's model or a localizer changes,
run the script again.
"""

import argparse
import json
import math
import os
import subprocess
import sys

import numpy as np

LOCALIZERS = [
    # (plate-localize's name, the table's name in C++)
    ("characters", "CharacterRow"),
    ("density", "EdgeDensity"),
]
FEATURES = [
    "box log-odds",
    "text log-odds, of 5 to 8 characters",
    "text confidence, of 5 to 8 characters",
    "text confidence, with letters and digits",
]
PENALTIES = [0.001, 0.003, 0.01, 0.03, 0.1, 0.3, 1.0, 3.0]
NEWTON_STEPS = 40
PROBABILITY_LIMIT = 1e-4
SHORTEST, LONGEST = 5, 8

# The project's validation split, shared with the reader's training (training/plate_train/split.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plate_train.split import fold_of, is_validation, source_of  # noqa: E402


def clipped_logit(p):
    p = min(max(p, PROBABILITY_LIMIT), 1 - PROBABILITY_LIMIT)
    return math.log(p / (1 - p))


def features(plate):
    text = plate.get("text", "")
    plate_length = SHORTEST <= len(text) <= LONGEST
    sure = float(plate.get("text_confidence", 0.0))
    return [
        clipped_logit(float(plate["confidence"])),
        # A text too short or too long for a registration is no reading of one, however sure.
        clipped_logit(float(plate.get("text_confidence", 0.0)) if plate_length else 0.0),
        sure if plate_length else 0.0,
        sure if any(c.isalpha() for c in text) and any(c.isdigit() for c in text) else 0.0,
    ]


def truth_of(picture_path):
    """The annotated box (x0, y0, x1, y1, exclusive) of the picture, or None."""
    stem = os.path.splitext(picture_path)[0]
    try:
        with open(stem + ".txt", encoding="utf-8") as f:
            cells = f.readline().rstrip("\n").split("\t")
    except OSError:
        return None
    x, y, w, h = (int(v) for v in cells[1:5])
    return (x, y, x + w, y + h)


def plate_row(truth, box):
    cx, cy = 0.5 * (truth[0] + truth[2]), 0.5 * (truth[1] + truth[3])
    centre = box[0] <= cx < box[2] and box[1] <= cy < box[3]
    w = min(truth[2], box[2]) - max(truth[0], box[0])
    h = min(truth[3], box[3]) - max(truth[1], box[1])
    if w <= 0 or h <= 0:
        return centre, False
    common = w * h
    union = (truth[2] - truth[0]) * (truth[3] - truth[1]) + (box[2] - box[0]) * (box[3] - box[1])
    return centre, centre and common / (union - common) >= 0.5


class Picture:
    def __init__(self, folder, name):
        self.folder = folder
        self.name = name
        self.inputs = np.zeros((0, len(FEATURES)))
        self.centre = np.zeros(0, dtype=bool)  # the box holds the plate's centre
        self.plate = np.zeros(0, dtype=bool)  # ... and overlaps it by at least half


def localize(tool, localizer, folders, read):
    """plate-localize's JSON line of each picture, by its path."""
    run = subprocess.run(
        [tool, "--localizer=" + localizer, "--no-timing", "--jobs=1", "--read=" + read] + folders,
        capture_output=True,
        text=True,
    )
    if run.returncode not in (0, 1):
        sys.exit("plate-localize failed (%d): %s" % (run.returncode, run.stderr))
    lines = {}
    for line in run.stdout.splitlines():
        if line.startswith("{"):
            row = json.loads(line)
            lines[row["input"]] = row
    return lines


def read_pictures(tool, localizer, folders):
    # The localizer's own order is that of --read=no, which the ordering by reading never
    # changes; the readings come from a run that reads, whatever order that run gives.
    unread = localize(tool, localizer, folders, "no")
    read = localize(tool, localizer, folders, "yes")
    pictures = []
    for path, row in unread.items():
        truth = truth_of(path)
        if truth is None:
            continue
        p = Picture(os.path.basename(os.path.dirname(path)), os.path.basename(path))
        readings = {tuple(q["box"]): q for q in read[path].get("plates") or []}
        plates = [readings[tuple(q["box"])] for q in row.get("plates") or []]
        if plates:
            p.inputs = np.array([features(q) for q in plates])
            judged = [plate_row(truth, q["box"]) for q in plates]
            p.centre = np.array([c for c, _ in judged], dtype=bool)
            p.plate = np.array([b for _, b in judged], dtype=bool)
        pictures.append(p)
    pictures.sort(key=lambda p: (p.folder, p.name))
    return pictures


def standardisation(pictures):
    x = np.vstack([p.inputs for p in pictures])
    mean = x.mean(axis=0)
    scale = x.std(axis=0)
    scale[scale == 0] = 1.0
    return mean, scale


def fit(pictures, penalty):
    """Weights in the features' own units and the bias: Newton's method on the mean log loss
    over plates plus penalty / 2 times the squared standardised weights."""
    mean, scale = standardisation(pictures)
    x = (np.vstack([p.inputs for p in pictures]) - mean) / scale
    x = np.hstack([np.ones((len(x), 1)), x])
    y = np.concatenate([p.plate for p in pictures]).astype(float)
    n = len(y)
    ridge = penalty * np.eye(x.shape[1])
    ridge[0, 0] = 0.0
    w = np.zeros(x.shape[1])
    for _ in range(NEWTON_STEPS):
        prob = 1.0 / (1.0 + np.exp(-(x @ w)))
        gradient = x.T @ (prob - y) / n + ridge @ w
        hessian = (x.T * (prob * (1 - prob))) @ x / n + ridge + 1e-9 * np.eye(x.shape[1])
        w = w - np.linalg.solve(hessian, gradient)
    weights = w[1:] / scale
    bias = w[0] - float(weights @ mean)
    return bias, weights


def judge(pictures, model):
    """Per folder: pictures, first plate holds the centre, and with IoU >= 0.5. model None: the
    localizer's order."""
    figures = {}
    for p in pictures:
        f = figures.setdefault(p.folder, [0, 0, 0])
        f[0] += 1
        if len(p.plate) == 0:
            continue
        first = 0
        if model is not None:
            bias, weights = model
            # The first of the most probable, as a stable sort keeps equal ones in order.
            first = int(np.argmax(p.inputs @ weights + bias))
        f[1] += bool(p.centre[first])
        f[2] += bool(p.plate[first])
    return figures


def add(a, b):
    for k, v in b.items():
        a[k] = [x + y for x, y in zip(a.get(k, [0, 0, 0]), v)]
    return a


def held_out(pictures, penalty, group_of):
    total = {}
    for group in sorted({group_of(p) for p in pictures}):
        train = [p for p in pictures if group_of(p) != group]
        test = [p for p in pictures if group_of(p) == group]
        add(total, judge(test, fit(train, penalty)))
    return total


def cross_validated(pictures, penalty):
    return held_out(pictures, penalty, lambda p: fold_of(p.name))


def by_source(pictures, penalty):
    return held_out(pictures, penalty, lambda p: source_of(p.name))


def score(figures):
    return sum((f[1] + f[2]) / f[0] for f in figures.values())


def describe(title, figures):
    parts = []
    for folder in sorted(figures):
        n, centre, both = figures[folder]
        parts.append(
            "%s %d: centre %.1f %%, IoU>=0.5 %.1f %%"
            % (folder, n, 100.0 * centre / n, 100.0 * both / n)
        )
    print("  %-34s %s" % (title, "; ".join(parts)), file=sys.stderr)


def fit_localizer(tool, localizer, folders):
    pictures = read_pictures(tool, localizer, folders)
    training = [p for p in pictures if not is_validation(p.name)]
    validation = [p for p in pictures if is_validation(p.name)]
    print("%s:" % localizer, file=sys.stderr)
    describe("localizer's order, all", judge(pictures, None))
    if not any(p.plate.any() for p in training):
        # Nothing to learn from: the localizer's boxes are never plate rows.
        print("  no plate row in the training pictures: not ordered by reading", file=sys.stderr)
        return False, 0.0, (0.0, np.zeros(len(FEATURES)))
    scores = []
    for penalty in PENALTIES:
        cv, source = cross_validated(training, penalty), by_source(training, penalty)
        describe("penalty %g, five folds" % penalty, cv)
        describe("penalty %g, each source left out" % penalty, source)
        scores.append(score(cv) + score(source))
    # Of the penalties within one picture of the best (a picture of the smallest folder, its
    # centre and its overlap, in the two held-out figures together), the strongest: the simpler
    # model carries better to other pictures.
    smallest = min(sum(1 for p in training if p.folder == f) for f in {p.folder for p in training})
    good_enough = max(scores) - 2.0 / smallest - 1e-9
    penalty = [p for p, s in zip(PENALTIES, scores) if s >= good_enough][-1]
    model = fit(training, penalty)
    own = judge(training, None)
    cv, source = cross_validated(training, penalty), by_source(training, penalty)
    used = score(cv) > score(own) and score(source) > score(own)
    print("  chosen penalty %g; ordered by the model: %s" % (penalty, "yes" if used else "no"),
          file=sys.stderr)
    describe("localizer's order, training", own)
    describe("five folds, training", cv)
    describe("each source left out, training", source)
    describe("in sample, training", judge(training, model))
    describe("localizer's order, validation", judge(validation, None))
    describe("model, validation (unseen)", judge(validation, model))
    describe("model, all", judge(pictures, model))
    return used, penalty, model


def write_table(path, folders, fitted):
    lines = [
        "// Generated by training/ranking/fit_ranking.py from plate-localize's plates of the",
        "// folders %s (validation quarter left out). Do not edit: run the script." % ", ".join(folders),
        "// Inputs: " + "; ".join(FEATURES) + ".",
    ]
    for (localizer, name), (used, penalty, (bias, weights)) in zip(LOCALIZERS, fitted):
        if penalty:
            lines.append("// %s: L2 penalty %g." % (localizer, penalty))
        else:
            lines.append("// %s: not fitted, no box was a plate row." % localizer)
        lines.append("constexpr bool %sRanked = %s;" % (name, "true" if used else "false"))
        lines.append("constexpr double %sRankingBias = %.6g;" % (name, bias))
        lines.append("constexpr std::array<double, %d> %sRankingWeights = {" % (len(FEATURES), name))
        for feature, value in zip(FEATURES, weights):
            lines.append("    %.6g,  // %s" % (value, feature))
        lines.append("};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--localize-tool", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    fitted = [fit_localizer(args.localize_tool, name, args.folders) for name, _ in LOCALIZERS]
    folders = [f.rstrip("/").split("/")[-1] for f in args.folders]
    write_table(args.output, folders, fitted)


if __name__ == "__main__":
    main()
