#!/usr/bin/python3
"""Fits the character-row finder's row model and writes it as a C++ table.

    train_row_model.py --features-tool=BUILD/training/finder/finder-row-features \
        --output=src/finder/row_model_weights.inc FOLDER...

The tool lists every row the finder weighs in every annotated picture of the folders, with the
model's inputs (row_features_main.cpp). A row is a plate row when its box holds the annotated
plate's centre and overlaps the plate by at least half (intersection over union). The model is
linear, its score a row's log-odds of being the picture's plate among the picture's rows: a
conditional logit, fitted by maximising for each picture the probability that the best row is a
plate row (pictures without a plate row teach nothing and are left out), with an L2 penalty on
the standardised weights. The penalty is chosen by five-fold cross-validation over the training
pictures, for the share of pictures whose best row holds the plate (of those within one picture
of the best, the strongest).

The validation quarter of the project (a picture whose file name's 32-bit FNV-1a hash is 0
modulo 4) is never trained on: the figures printed for it are those of unseen pictures. The
figures go to standard error; the output file depends only on the tool's rows, so that the same
code and the same folders give the same file, byte for byte.
"""

import argparse
import os
import subprocess
import sys

import numpy as np

PENALTIES = [0.001, 0.003, 0.01, 0.03, 0.1, 0.3]
STEPS = 3000
STEP_SIZE = 0.5


# The project's validation split, shared with the reader's training (training/plate_train/split.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plate_train.split import FOLDS, fold_of, is_validation, source_of  # noqa: E402


class Picture:
    def __init__(self, folder, name):
        self.folder = folder
        self.name = name
        self.inputs = []
        self.centre = []  # the row's box holds the plate's centre
        self.overlap = []  # intersection over union with the plate


def read_rows(text):
    lines = text.splitlines()
    header = lines[0].split("\t")
    names = header[10:]
    pictures = {}
    for line in lines[1:]:
        cells = line.split("\t")
        key = (cells[0], cells[1])
        if key not in pictures:
            pictures[key] = Picture(cells[0], cells[1])
        p = pictures[key]
        if len(cells) == 6:  # a picture without rows
            continue
        t = [int(v) for v in cells[2:6]]
        b = [int(v) for v in cells[6:10]]
        cx, cy = 0.5 * (t[0] + t[2]), 0.5 * (t[1] + t[3])
        p.centre.append(b[0] <= cx < b[2] and b[1] <= cy < b[3])
        w = max(0, min(t[2], b[2]) - max(t[0], b[0]))
        h = max(0, min(t[3], b[3]) - max(t[1], b[1]))
        union = (t[2] - t[0]) * (t[3] - t[1]) + (b[2] - b[0]) * (b[3] - b[1]) - w * h
        p.overlap.append(w * h / union if union > 0 else 0.0)
        p.inputs.append([float(v) for v in cells[10:]])
    for p in pictures.values():
        p.inputs = np.array(p.inputs).reshape(-1, len(names))
        p.centre = np.array(p.centre, dtype=bool)
        p.overlap = np.array(p.overlap, dtype=float)
        p.plate = p.centre & (p.overlap >= 0.5)
    return names, [pictures[k] for k in sorted(pictures)]


def fit(pictures, penalty, mean, scale):
    """Standardised weights of the conditional logit, by gradient descent with momentum from
    zero: a fixed number of steps, so that the result depends on nothing but the data."""
    taught = [p for p in pictures if p.plate.any() and len(p.plate) > 1]
    x = (np.vstack([p.inputs for p in taught]) - mean) / scale
    plate = np.concatenate([p.plate for p in taught]).astype(float)
    starts = np.cumsum([0] + [len(p.plate) for p in taught[:-1]])
    sizes = np.array([len(p.plate) for p in taught])
    w = np.zeros(x.shape[1])
    velocity = np.zeros(x.shape[1])
    for _ in range(STEPS):
        s = x @ w
        s = s - np.repeat(np.maximum.reduceat(s, starts), sizes)
        e = np.exp(s)
        prob = e / np.repeat(np.add.reduceat(e, starts), sizes)
        target = plate * prob
        target = target / np.repeat(np.add.reduceat(target, starts), sizes)
        # The gradient of the mean over pictures of -log(the plate rows' probability).
        gradient = penalty * w + ((prob - target) @ x) / len(taught)
        velocity = 0.9 * velocity - STEP_SIZE * gradient
        w = w + velocity
    return w


def judge(pictures, w, mean, scale):
    """Per folder: pictures, best row holds the centre, best row holds it with IoU >= 0.5."""
    figures = {}
    for p in pictures:
        f = figures.setdefault(p.folder, [0, 0, 0])
        f[0] += 1
        if len(p.plate) == 0:
            continue
        best = int(np.argmax(((p.inputs - mean) / scale) @ w))
        f[1] += bool(p.centre[best])
        f[2] += bool(p.centre[best] and p.overlap[best] >= 0.5)
    return figures


def describe(title, figures):
    parts = []
    for folder in sorted(figures):
        n, centre, both = figures[folder]
        parts.append(
            "%s %d pictures: centre %.1f %%, IoU>=0.5 %.1f %%"
            % (folder, n, 100.0 * centre / n, 100.0 * both / n)
        )
    print("%-34s %s" % (title, "; ".join(parts)), file=sys.stderr)


def add(a, b):
    for k, v in b.items():
        a.setdefault(k, [0, 0, 0])
        a[k] = [x + y for x, y in zip(a[k], v)]
    return a


def standardisation(pictures):
    x = np.vstack([p.inputs for p in pictures if len(p.plate)])
    mean = x.mean(axis=0)
    scale = x.std(axis=0)
    scale[scale == 0] = 1.0
    return mean, scale


def cross_validate(pictures, penalty):
    total = {}
    for fold in range(FOLDS):
        train = [p for p in pictures if fold_of(p.name) != fold]
        test = [p for p in pictures if fold_of(p.name) == fold]
        mean, scale = standardisation(train)
        w = fit(train, penalty, mean, scale)
        add(total, judge(test, w, mean, scale))
    return total


def cross_validate_by_source(pictures, penalty):
    """Each source left out in turn: a model never judged on the camera it was fitted on, the
    nearest these folders come to pictures of another camera or country."""
    total = {}
    for source in sorted({source_of(p.name) for p in pictures}):
        train = [p for p in pictures if source_of(p.name) != source]
        test = [p for p in pictures if source_of(p.name) == source]
        mean, scale = standardisation(train)
        w = fit(train, penalty, mean, scale)
        add(total, judge(test, w, mean, scale))
    return total


def among_rows(pictures):
    """Per folder: pictures, and those with a plate row at all (what a perfect ranking reaches)."""
    counts = {}
    for p in pictures:
        c = counts.setdefault(p.folder, [0, 0])
        c[0] += 1
        c[1] += bool(p.plate.any())
    return ", ".join("%s %d of %d" % (f, c[1], c[0]) for f, c in sorted(counts.items()))


def score(figures):
    return sum(f[2] / f[0] + f[1] / f[0] for f in figures.values())


def write_table(path, names, folders, penalty, w, mean, scale):
    weights = w / scale
    bias = -float(weights @ mean)
    lines = [
        "// Generated by training/finder/train_row_model.py from the rows of the folders %s"
        % ", ".join(folders),
        "// (validation quarter left out), L2 penalty %g. Do not edit: run the script." % penalty,
        "constexpr double RowModelBias = %.6g;" % bias,
        "constexpr std::array<double, %d> RowModelWeights = {" % len(names),
    ]
    for name, value in zip(names, weights):
        lines.append("    %.6g,  // %s" % (value, name))
    lines.append("};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--features-tool", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    rows = subprocess.run(
        [args.features_tool] + args.folders, check=True, capture_output=True, text=True
    ).stdout
    names, pictures = read_rows(rows)
    # Pictures without any row are counted as misses in the figures, never trained on.
    training = [p for p in pictures if not is_validation(p.name)]
    validation = [p for p in pictures if is_validation(p.name)]

    scores = []
    for penalty in PENALTIES:
        figures = cross_validate(training, penalty)
        describe("cross-validated, penalty %g" % penalty, figures)
        scores.append(score(figures))
    # Of the penalties within one picture of the best (a picture of the smallest folder, in both
    # figures: closer than that is chance), the strongest: the simpler model, which carries
    # better to pictures unlike these.
    smallest = min(sum(1 for p in training if p.folder == f) for f in {p.folder for p in training})
    good_enough = max(scores) - 2.0 / smallest - 1e-9
    penalty = [p for p, s in zip(PENALTIES, scores) if s >= good_enough][-1]
    mean, scale = standardisation(training)
    w = fit(training, penalty, mean, scale)
    describe("in sample (training pictures)", judge(training, w, mean, scale))
    describe("validation quarter (unseen)", judge(validation, w, mean, scale))
    describe("all pictures", judge(pictures, w, mean, scale))
    describe("each source left out (training)", cross_validate_by_source(training, penalty))
    print("a plate row at all: training %s; validation %s"
          % (among_rows(training), among_rows(validation)), file=sys.stderr)
    folders = [f.rstrip("/").split("/")[-1] for f in args.folders]
    write_table(args.output, names, folders, penalty, w, mean, scale)


if __name__ == "__main__":
    main()
