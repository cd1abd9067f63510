"""The model card written beside the model: what it saw, how it did, how to make it again."""

import platform
import time

import cv2
import numpy as np

from . import averaging, calibrate, model, preprocess, split

SOURCES = {
    "plates-eu": "photos of cars with European plates: the `endtoend/eu` folder of the public "
                 "repository openalpr/benchmarks",
    "plates-us-dev": "photos of cars with North American plates: the first half (name order) of "
                     "the `endtoend/us` folder of openalpr/benchmarks",
    "plates-us-crops-dev": "tight crops of US plates: half of each state's crops of the "
                           "`seg_and_ocr/usimages` folder of openalpr/benchmarks",
}


def dnn_time_per_plate(model_path, crops, repeats=3):
    """Median time of preprocessing plus one dnn forward on one thread, in milliseconds."""
    threads = cv2.getNumThreads()
    cv2.setNumThreads(1)
    net = cv2.dnn.readNetFromONNX(model_path)
    times = []
    try:
        for _ in range(repeats):
            for crop in crops:
                t = time.perf_counter()
                net.setInput(preprocess.model_input(crop))
                net.forward()
                times.append(time.perf_counter() - t)
    finally:
        cv2.setNumThreads(threads)
    return 1000.0 * float(np.median(times)) if times else float("nan")


def _reliability(log_p, exact, a, b):
    conf = calibrate.confidence(log_p, a, b)
    rows = []
    for lo, hi in ((0.0, 0.5), (0.5, 0.8), (0.8, 0.9), (0.9, 0.97), (0.97, 1.01)):
        sel = (conf >= lo) & (conf < hi)
        if sel.sum():
            rows.append(f"| {lo:.2f}-{min(hi, 1.0):.2f} | {int(sel.sum())} | "
                        f"{100.0 * np.mean(exact[sel]):.0f} % | {100.0 * np.mean(conf[sel]):.0f} % |")
    return rows


def _network(opts):
    widths = opts.widths or model.DEFAULT_WIDTHS[opts.network]
    if opts.network == "folded":
        *first, last = widths
        return (f"strided 3 x 3 convolutions of {', '.join(map(str, first))} channels, a 4 x 3 "
                f"one of {last} over the remaining rows, a 1 x {opts.context} one of {opts.head}")
    return (f"{'strided ' if opts.network == 'strided' else ''}3 x 3 convolutions of "
            f"{', '.join(map(str, widths))} channels"
            f"{' with pooling' if opts.network == 'pooled' else ''}, then 2 x 1 and "
            f"1 x {opts.context} ones of {opts.head}")


def write(path, opts, results, plates, parameters, calibration, seconds, train_seconds, sha256,
          onnx_bytes, dnn_diff, checked, synthetic_count, time_crops=None):
    a, b, log_p, exact = calibration
    folders = sorted({p.folder for p in plates})
    lines = ["# The plate reader's model", ""]
    lines += [
        "`reader.onnx` reads the characters of a plate crop: a gray picture resized to 128 x 32 "
        "(OpenCV INTER_AREA) and stretched between its 2nd and 98th percentile in, 37 scores (CTC "
        "blank, A-Z, 0-9) at each of 32 steps across the plate out (`logits`, 1 x 37 x 1 x 32). "
        "All-convolutional, ONNX opset 11, run by OpenCV's dnn. `reader.calibration` maps the "
        "greedy path's probability p to a confidence, 1 / (1 + exp(-(A ln p + B))).", ""]
    lines += ["## What it was trained on", ""]
    lines += [f"- {synthetic_count} synthetic plates drawn by `training/plate_train/synth.py` "
              "(random registrations in US, European, Brazilian old and Mercosur and general "
              "layouts, with the text, stickers and frames around real plates) in fonts of the "
              "Debian packages fonts-dejavu-core, fonts-dejavu-extra, fonts-liberation, "
              "fonts-roboto-unhinted, fonts-freefont-ttf, fonts-urw-base35 and fonts-opendin."]
    for folder in folders:
        chosen = [p for p in plates if p.folder == folder]
        n_val = sum(p.validation for p in chosen)
        n_inner = sum(split.is_inner(p.name) for p in chosen) if opts.hold_out_inner else 0
        inner = (f"; its inner quarter of {n_inner}, FNV-1a mod 4 = 1, held out too and reported "
                 "as *inner*" if n_inner else "")
        source = SOURCES.get(folder, "a folder given by the user")
        licence = " Licence: GNU Affero General Public License v3." if folder in SOURCES else ""
        lines.append(f"- `{folder}`: {len(chosen) - n_val - n_inner} of its {len(chosen)} annotated "
                     f"pictures (its validation quarter of {n_val}, FNV-1a of the file name mod 4 = 0, "
                     f"never trained on{inner}). Source: {source}.{licence}")
    if folders:
        lines += ["", "The pictures themselves are not in the repository; a model free of them is "
                  "made with `plate-train --synthetic-only`, or with `--data` on folders of your own."]
    lines += ["", "## Figures", "",
              "Greedy CTC decoding, text A-Z and 0-9. *whole crop*: the crop as it is (the reader's "
              "`--as-plate`); *widened box*: the annotated box widened by 10 % of its width on each "
              "side and 10 % of its height above and below (what the reader reads of a localizer's "
              "box); *bare box*: the annotated box itself. The training quarter's figures are on "
              "the pictures as they are, not augmented; the gap to the validation quarter says how "
              "much the model learned the pictures rather than plates.", "",
              "| folder | quarter | view | plates | exact | at most one wrong |",
              "|---|---|---|---|---|---|"]
    for key in sorted(results, key=lambda k: (k[0], k[2], k[1] != "validation")):
        f = results[key]["figures"]
        lines.append(f"| {key[0]} | {key[1]} | {key[2]} | {f['n']} | {f['exact']:.1f} % | "
                     f"{f['one_off']:.1f} % |")
    misreads = []
    for key in sorted(results):
        if key[1] != "validation" or key[0] == "synthetic" or key[2] == "bare box":
            continue
        r = results[key]
        for name, truth, reading in zip(r["names"], r["truths"], r["readings"]):
            if truth != reading:
                misreads.append(f"`{key[0]}/{name}` {truth} read {reading or '(nothing)'}")
    if misreads:
        lines += ["", "Validation misreads (reading crops): " + "; ".join(misreads) + "."]
    lines += ["", "## Confidence", "",
              f"Platt scaling fitted on {len(exact)} validation readings: `platt {a:.6f} {b:.6f}`.",
              "", "| confidence | readings | exact | mean confidence |", "|---|---|---|---|"]
    lines += _reliability(np.asarray(log_p), np.asarray(exact, bool), a, b)
    lines += ["", "## How it was made", "",
              f"    {opts.command}", "",
              f"- seed {opts.seed}, {opts.threads} threads (`torch.set_num_threads`), deterministic "
              f"kernels; {opts.steps} steps of batch {opts.batch} ({round(opts.batch * opts.real_fraction) if folders else 0} "
              f"real crops, augmented ({opts.augment}), per batch), AdamW (weight decay "
              f"{opts.weight_decay}), dropout {opts.dropout}, synthetic variety {opts.variety}, "
              f"{opts.finder_boxes:g} of the photos' crops cut as the finder's boxes sit "
              f"(spread {opts.finder_spread:g} times), the others up to {opts.photo_margin:g} of "
              f"the box's width beside it, {opts.row_crops:g} of the synthetic plates cut tight "
              f"on the row and up to {opts.row_margin:g} character heights beside it, "
              f"one-cycle learning rate peaking at {opts.learning_rate}; "
              f"{averaging.describe(opts.average)}.",
              f"- {seconds / 60:.1f} minutes in all ({train_seconds / 60:.1f} of them training) on "
              f"{platform.machine()} with PyTorch 1.13 (Debian python3-torch).",
              f"- Network ({opts.network}): {_network(opts)} (`training/plate_train/model.py`); "
              f"{parameters} parameters; `reader.onnx` is {onnx_bytes} bytes, sha256 `{sha256}`.",
              f"- Export check: OpenCV {cv2.__version__} dnn gives the same greedy readings as "
              f"PyTorch on all {checked} validation crops, logits within {dnn_diff:.2g}.",
              "- The same command on the same number of threads writes the same bytes."]
    if time_crops:
        lines.append(f"- cv2.dnn, one thread: {dnn_time_per_plate(opts.out, time_crops):.2f} ms "
                     "median per plate (preprocessing and forward, over the validation crops).")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
