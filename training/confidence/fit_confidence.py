#!/usr/bin/python3
"""Fits each localizer's box confidence and writes it as a C++ table.

    fit_confidence.py --evaluate-tool=BUILD/src/cli/plate-evaluate \
        --output=src/confidence/confidence_tables.inc FOLDER...

The confidence of a box is the probability that a box of its score holds a plate: the annotated
plate's centre lies in it. plate-evaluate runs each localizer over the annotated pictures of the
folders (`characters`: the character-row finder, `density`: the edge-density engine's two
windows) and gives every box with its score; each box of a picture, the best and the second
alike, is one observation: its score, and whether it holds the plate's centre.

The probability is an isotonic regression of the hits on the score (pool adjacent violators over
the observations sorted by score, equal scores pooled first), each pooled block's rate drawn
towards the localizer's overall rate by PRIOR_WEIGHT observations so that a block of a few boxes
does not claim 0 or 1, pooled again where that drawing broke the order. The table holds each
block's mean score and rate; between them the confidence is interpolated linearly, beyond them it
is the end's rate: monotone in the score and within 0..1 by construction.

The validation quarter of the project (a picture whose file name's 32-bit FNV-1a hash is 0
modulo 4) is never fitted on. The figures on standard error: the Brier score and log loss of the
fit, cross-validated over five folds of the training pictures and on the validation quarter,
against a constant (the training rate), and the observed hit rate per band of confidence. The
output file depends only on plate-evaluate's boxes, so that the same code and the same folders
give the same file, byte for byte.
"""

import argparse
import json
import math
import os
import subprocess
import sys

LOCALIZERS = [
    # (plate-evaluate's name, the table's name in C++)
    ("characters", "CharacterRow"),
    ("density", "EdgeDensity"),
]
PRIOR_WEIGHT = 2.0
BANDS = [0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0001]


# The project's validation split, shared with the reader's training (training/plate_train/split.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from plate_train.split import FOLDS, fold_of, is_validation  # noqa: E402


def observations(tool, localizer, folders):
    """(picture name, score, hit) of every box of every judged picture."""
    run = subprocess.run(
        [tool, "--localizer=" + localizer, "--jobs=1"] + folders,
        capture_output=True,
        text=True,
    )
    if run.returncode != 0:
        sys.exit("plate-evaluate failed (%d): %s" % (run.returncode, run.stderr))
    boxes = []
    for line in run.stdout.splitlines():
        if not line.startswith("{"):
            continue
        picture = json.loads(line)
        if picture.get("error") is not None or picture.get("truth") is None:
            continue
        name = os.path.basename(picture["input"])
        t = picture["truth"]
        cx, cy = 0.5 * (t[0] + t[2]), 0.5 * (t[1] + t[3])
        for plate in picture["plates"] or []:
            b = plate["box"]
            hit = b[0] <= cx < b[2] and b[1] <= cy < b[3]
            boxes.append((name, float(plate["score"]), hit))
    return boxes


def pool(blocks, rate):
    """Pools adjacent blocks [score sum, hits, boxes] until their rates ascend."""
    pooled = []
    for block in blocks:
        pooled.append(list(block))
        while len(pooled) > 1 and rate(pooled[-2]) >= rate(pooled[-1]):
            last = pooled.pop()
            pooled[-1] = [a + b for a, b in zip(pooled[-1], last)]
    return pooled


def fit(boxes):
    """Knots (mean score, confidence, boxes), ascending in score and confidence."""
    overall = sum(hit for _, _, hit in boxes) / len(boxes)
    by_score = {}
    for _, score, hit in boxes:
        entry = by_score.setdefault(score, [0.0, 0, 0])
        entry[0] += score
        entry[1] += int(hit)
        entry[2] += 1
    blocks = pool([by_score[s] for s in sorted(by_score)], lambda b: b[1] / b[2])

    def drawn(b):
        return (b[1] + PRIOR_WEIGHT * overall) / (b[2] + PRIOR_WEIGHT)

    return [(b[0] / b[2], drawn(b), b[2]) for b in pool(blocks, drawn)]


def confidence(knots, score):
    """As the C++ function computes it."""
    if score <= knots[0][0]:
        return knots[0][1]
    for (s0, p0, _), (s1, p1, _) in zip(knots, knots[1:]):
        if score <= s1:
            return p0 + (p1 - p0) * (score - s0) / (s1 - s0)
    return knots[-1][1]


def losses(pairs):
    """Brier score and log loss of (predicted, hit) pairs."""
    brier = sum((p - hit) ** 2 for p, hit in pairs) / len(pairs)
    eps = 1e-6
    log_loss = -sum(
        math.log(max(eps, p) if hit else max(eps, 1.0 - p)) for p, hit in pairs
    ) / len(pairs)
    return brier, log_loss


def report(title, boxes):
    training = [b for b in boxes if not is_validation(b[0])]
    validation = [b for b in boxes if is_validation(b[0])]
    crossed = []
    constant = []
    for fold in range(FOLDS):
        fitted_on = [b for b in training if fold_of(b[0]) != fold]
        held_out = [b for b in training if fold_of(b[0]) == fold]
        if not fitted_on or not held_out:
            continue
        knots = fit(fitted_on)
        rate = sum(hit for _, _, hit in fitted_on) / len(fitted_on)
        crossed += [(confidence(knots, score), hit) for _, score, hit in held_out]
        constant += [(rate, hit) for _, _, hit in held_out]
    knots = fit(training)
    rate = sum(hit for _, _, hit in training) / len(training)
    unseen = [(confidence(knots, score), hit) for _, score, hit in validation]
    print(
        "%s: %d boxes (%d hits) fitted on, %d (%d hits) in the validation quarter"
        % (title, len(training), sum(h for *_, h in training), len(validation),
           sum(h for *_, h in validation)),
        file=sys.stderr,
    )
    for label, pairs, baseline in (
        ("cross-validated", crossed, constant),
        ("validation quarter", unseen, [(rate, hit) for _, _, hit in validation]),
    ):
        if not pairs:
            continue
        print(
            "  %-19s Brier %.4f (constant %.4f), log loss %.4f (constant %.4f)"
            % ((label,) + tuple(x for pair in zip(losses(pairs), losses(baseline)) for x in pair)),
            file=sys.stderr,
        )
    for low, high in zip(BANDS, BANDS[1:]):
        band = [(p, hit) for p, hit in crossed if low <= p < high]
        if band:
            print(
                "  cross-validated confidence %.1f-%.1f: %3d boxes, mean %.3f, hit rate %.3f"
                % (low, min(high, 1.0), len(band), sum(p for p, _ in band) / len(band),
                   sum(h for _, h in band) / len(band)),
                file=sys.stderr,
            )
    return knots


def write_table(path, folders, tables):
    lines = [
        "// Generated by training/confidence/fit_confidence.py from plate-evaluate's boxes on the",
        "// folders %s (validation quarter left out). Do not edit: run the script." % ", ".join(folders),
        "// Each knot: a block of boxes' mean score, the share of them holding a plate (drawn",
        "// towards the localizer's overall share), and how many boxes the block holds.",
    ]
    for name, knots in tables:
        lines.append("constexpr std::array<ConfidenceKnot, %d> %sKnots = {{" % (len(knots), name))
        for score, p, count in knots:
            lines.append("    {%.9g, %.6g},  // %d boxes" % (score, p, count))
        lines.append("}};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--evaluate-tool", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    tables = []
    for localizer, name in LOCALIZERS:
        boxes = observations(args.evaluate_tool, localizer, args.folders)
        tables.append((name, report(localizer, boxes)))
    folders = [f.rstrip("/").split("/")[-1] for f in args.folders]
    write_table(args.output, folders, tables)


if __name__ == "__main__":
    main()
