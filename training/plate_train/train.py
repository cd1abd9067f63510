"""One training run: synthetic set drawn, real crops augmented at every step, CTC training,
figures per folder, calibration, ONNX export checked against OpenCV's dnn, model card.

Deterministic: every synthetic plate and every augmented real crop depends only on the run's
seed and its own index (not on the number of worker processes), the batches on the seed and
the step, and PyTorch runs deterministic kernels on a fixed number of threads for a fixed number
of steps; the same command on the same thread count writes the same model bytes."""

import hashlib
import multiprocessing
import os
import sys
import time
from dataclasses import dataclass, field

import cv2
import numpy as np
import torch

from . import alphabet, averaging, calibrate, card, export, fonts, preprocess, realdata, split, synth
from .model import DEFAULT_WIDTHS, Reader, make, parameter_count

# Streams of the per-sample seeds, so that no two uses of the run's seed draw the same numbers.
STREAM_SYNTHETIC, STREAM_STEP, STREAM_ORDER, STREAM_SYNTHETIC_CHECK, STREAM_INIT, STREAM_NORMS = range(6)

# Batches over which an averaged model's batch norm statistics are gathered again (swa).
BATCH_NORM_BATCHES = 100


@dataclass
class Options:
    data: list = field(default_factory=list)
    synthetic_only: bool = False
    out: str = "models/reader.onnx"
    calibration: str = ""       # default: beside the model, .calibration
    card: str = ""              # default: beside the model, .md
    steps: int = 8000
    batch: int = 64
    synthetic: int = 60000      # synthetic plates drawn once, then reused across epochs
    synthetic_check: int = 1000  # further synthetic plates for the figures (never trained on)
    real_fraction: float = 0.5
    learning_rate: float = 3e-3
    network: str = "folded"             # or "strided", "pooled": the earlier networks (model.py)
    widths: tuple = ()                  # the 3 x 3 convolutions' channels; () the network's own
    head: int = 128                     # channels of the 2 x 1 and 1 x context convolutions
    context: int = 5                    # steps the last convolution looks across
    weight_decay: float = 1e-2
    dropout: float = 0.1
    augment: str = "standard"   # "strong": a wider spread of views of the real crops
    variety: str = "errors"     # more look-alikes and marks beside the registration ("standard")
    finder_boxes: float = 0.5   # share of the photos' crops cut as the finder's boxes sit
    row_crops: float = 0.2      # share of the synthetic plates cut tight on the character row
    row_margin: float = 0.4     # how far such a crop reaches beside the row, in character heights
    photo_margin: float = 0.2   # how far the photos' other crops reach beside the box, in its width
    finder_spread: float = 1.0  # the finder's measured offsets moved by this many times their spread
    average: str = "none"       # weight averaging: "none", "ema:DECAY", "swa:SHARE" (averaging.py)
    last_weights: str = ""      # with averaging, also export the last step's weights here (to compare)
    hold_out_inner: bool = False  # keep the inner quarter (hash mod 4 = 1) out of training
    seed: int = 1
    threads: int = 2
    command: str = ""
    log: object = print


def sample_rng(seed, stream, index):
    return np.random.default_rng([seed, stream, index])


_FONTS = None


def _init_worker():
    global _FONTS
    cv2.setNumThreads(1)
    _FONTS = (fonts.available(fonts.PLATE_FONTS), fonts.available(fonts.TEXT_FONTS))


def _draw(job):
    seed, stream, index = job
    if _FONTS is None:
        _init_worker()
    return synth.sample([seed, stream, index], *_FONTS)


def draw_synthetic(count, seed, stream, threads):
    """count synthetic plates as a uint8 array count x 32 x 128 and their texts."""
    jobs = [(seed, stream, i) for i in range(count)]
    if threads > 1 and count >= 64:
        with multiprocessing.get_context("fork").Pool(threads, initializer=_init_worker) as pool:
            samples = pool.map(_draw, jobs, chunksize=128)
    else:
        samples = [_draw(j) for j in jobs]
    images = np.stack([s[0] for s in samples]) if samples else np.zeros((0, 32, 128), np.uint8)
    return images, [s[1] for s in samples]


def _ctc_loss(logits, texts):
    log_probs = torch.log_softmax(logits[:, :, 0, :], dim=1).permute(2, 0, 1)  # T x N x C
    targets = torch.tensor([c for t in texts for c in alphabet.encode(t)], dtype=torch.long)
    target_lengths = torch.tensor([len(t) for t in texts], dtype=torch.long)
    input_lengths = torch.full((len(texts),), log_probs.shape[0], dtype=torch.long)
    return torch.nn.functional.ctc_loss(log_probs, targets, input_lengths, target_lengths,
                                        blank=alphabet.BLANK, zero_infinity=True)


def figures(readings, truths):
    n = len(truths)
    if n == 0:
        return {"n": 0, "exact": float("nan"), "one_off": float("nan")}
    distances = [alphabet.edit_distance(r, t) for r, t in zip(readings, truths)]
    return {"n": n, "exact": 100.0 * sum(d == 0 for d in distances) / n,
            "one_off": 100.0 * sum(d <= 1 for d in distances) / n}


def _inputs(crops):
    if not crops:
        return np.zeros((0, 1, 32, 128), np.float32)
    return np.stack([preprocess.model_input(c)[0] for c in crops])


def _add_views(sets, folder, quarter, chosen):
    views = [("widened box", 0.1), ("bare box", 0.0)]
    if chosen[0].whole:
        views = [("whole crop", None)]
    for view, widen in views:
        crops = [realdata.reading_crop(p, widen or 0.0) for p in chosen]
        sets[(folder, quarter, view)] = (_inputs(crops), [p.text for p in chosen],
                                         [p.name for p in chosen])


def _evaluation_sets(plates, synthetic_check, held_out=False):
    """Named sets of (model inputs, truths): per folder and quarter the reading crop (the C++
    reader's view: a crop's whole picture, a photo's box widened by 10 %) and, for photos, the
    bare annotated box; and the held-out synthetic plates."""
    sets = {}
    folders = sorted({p.folder for p in plates})
    quarters = [("validation", True), ("training", False)]
    if held_out:
        quarters.append(("inner", None))
    for folder in folders:
        for quarter, validation in quarters:
            if validation is None:
                chosen = [p for p in plates if p.folder == folder and not p.validation
                          and split.is_inner(p.name)]
            else:
                pool = plates if validation else training_plates(plates, held_out)
                chosen = [p for p in pool if p.folder == folder and p.validation == validation]
            if chosen:
                _add_views(sets, folder, quarter, chosen)
    images, texts = synthetic_check
    if len(texts):
        inputs = preprocess.stretch_batch(torch.from_numpy(images)).numpy()
        sets[("synthetic", "validation", "drawn")] = (inputs, texts, [str(i) for i in range(len(texts))])
    return sets


def _model_batch(images):
    x = preprocess.stretch_batch(torch.from_numpy(np.stack(images)))
    return x.contiguous(memory_format=torch.channels_last)


def _real_crops(opts, train_plates, count, stream, step):
    """count augmented crops of training plates for batch `step` of `stream`, and their texts."""
    rng = sample_rng(opts.seed, stream, step)
    images, texts = [], []
    for k in range(count):
        plate = train_plates[int(rng.integers(len(train_plates)))]
        images.append(realdata.augmented(plate, sample_rng(opts.seed, stream, (step + 1) * 1000 + k),
                                         strong=opts.augment == "strong", finder=opts.finder_boxes))
        texts.append(plate.text)
    return images, texts


def _norm_batches(opts, syn_images, train_plates, n_real, n_syn):
    """Model inputs drawn as the training batches are (the same mix of synthetic plates and
    augmented real crops), from a stream of their own, for gathering batch norm statistics."""
    for b in range(BATCH_NORM_BATCHES):
        rng = sample_rng(opts.seed, STREAM_NORMS, BATCH_NORM_BATCHES + b)
        images = [syn_images[int(i)] for i in rng.integers(len(syn_images), size=n_syn)]
        yield _model_batch(images + _real_crops(opts, train_plates, n_real, STREAM_NORMS, b)[0])


def training_plates(plates, hold_out_inner=False):
    """The plates trained on: never the validation quarter, nor the inner one when held out."""
    return [p for p in plates if not p.validation and not (hold_out_inner and split.is_inner(p.name))]


def run(opts):
    log = opts.log
    started = time.time()
    torch.set_num_threads(opts.threads)
    torch.use_deterministic_algorithms(True)
    cv2.setNumThreads(1)
    if not opts.data and not opts.synthetic_only:
        raise SystemExit("plate-train: give --data DIR... (annotated folders) or --synthetic-only")
    calibration_path = opts.calibration or os.path.splitext(opts.out)[0] + ".calibration"
    card_path = opts.card or os.path.splitext(opts.out)[0] + ".md"

    plates = []
    for folder in opts.data:
        plates += realdata.load_folder(folder)
    train_plates = training_plates(plates, opts.hold_out_inner)
    synth.set_variety(opts.variety)
    synth.set_crops(opts.row_crops, opts.row_margin)
    realdata.set_crops(opts.photo_margin, opts.finder_spread)
    n_val = sum(p.validation for p in plates)
    log(f"annotated: {len(plates)} plates, {len(train_plates)} for training, "
        f"{n_val} in the validation quarters (never trained on)"
        + (f", {len(plates) - n_val - len(train_plates)} in the inner quarters (held out)"
           if opts.hold_out_inner else ""))

    t0 = time.time()
    syn_images, syn_texts = draw_synthetic(opts.synthetic, opts.seed, STREAM_SYNTHETIC, opts.threads)
    check = draw_synthetic(opts.synthetic_check, opts.seed, STREAM_SYNTHETIC_CHECK, opts.threads)
    log(f"synthetic: {len(syn_texts)} plates for training, {len(check[1])} held out "
        f"({time.time() - t0:.0f} s)")

    torch.manual_seed(opts.seed * 1000 + STREAM_INIT)
    # Channels-last runs the convolutions and pooling of this small network about a fifth
    # faster on the CPU; the export goes back to the ordinary layout.
    model = make(opts.network, opts.widths, opts.head, opts.dropout, opts.context)
    model = model.to(memory_format=torch.channels_last)
    optimizer = torch.optim.AdamW(model.parameters(), lr=opts.learning_rate, weight_decay=opts.weight_decay)
    schedule = torch.optim.lr_scheduler.OneCycleLR(optimizer, max_lr=opts.learning_rate,
                                                   total_steps=max(opts.steps, 1), pct_start=0.15)
    n_real = int(round(opts.batch * opts.real_fraction)) if train_plates else 0
    n_syn = opts.batch - n_real
    order, epoch, position = None, -1, len(syn_texts)
    average = averaging.WeightAverage(opts.average, model, opts.steps)
    model.train()
    t0 = time.time()
    running = 0.0
    for step in range(opts.steps):
        picked = []
        for _ in range(n_syn):
            if position >= len(syn_texts):
                epoch += 1
                order = sample_rng(opts.seed, STREAM_ORDER, epoch).permutation(len(syn_texts))
                position = 0
            picked.append(int(order[position]))
            position += 1
        images = [syn_images[i] for i in picked]
        texts = [syn_texts[i] for i in picked]
        real_images, real_texts = _real_crops(opts, train_plates, n_real, STREAM_STEP, step)
        x = _model_batch(images + real_images)
        loss = _ctc_loss(model(x), texts + real_texts)
        optimizer.zero_grad()
        loss.backward()
        optimizer.step()
        schedule.step()
        average.update(model, step)
        running += float(loss)
        if (step + 1) % 250 == 0 or step + 1 == opts.steps:
            count = (step % 250) + 1
            log(f"step {step + 1}/{opts.steps}  loss {running / count:.3f}  "
                f"{time.time() - t0:.0f} s")
            running = 0.0
    train_seconds = time.time() - t0

    last = model
    model = average.result(last)
    if average.needs_batch_norm_statistics:
        averaging.gather_batch_norm_statistics(model, _norm_batches(opts, syn_images, train_plates,
                                                                    n_real, n_syn))
    model = model.to(memory_format=torch.contiguous_format).eval()
    sets = _evaluation_sets(plates, check, opts.hold_out_inner)
    if model is not last:
        # The last step's weights read the same sets, to tell what averaging changed in this run.
        last = last.to(memory_format=torch.contiguous_format).eval()
        for key, (inputs, truths, _) in sets.items():
            f = figures(export.greedy(export.torch_logits(last, inputs)), truths)
            log(f"{key[0]:>22} {key[1]:>10} {key[2]:>11}: {f['exact']:5.1f} % exact, "
                f"{f['one_off']:5.1f} % at most one wrong (n = {f['n']}), the last step's weights")
        if opts.last_weights:
            export.export(last, opts.last_weights)
            log(f"wrote the last step's weights to {opts.last_weights}")
    results = {}
    for key, (inputs, truths, names) in sets.items():
        logits = export.torch_logits(model, inputs)
        readings = export.greedy(logits)
        results[key] = {"figures": figures(readings, truths), "logits": logits,
                        "readings": readings, "truths": truths, "names": names}
        f = results[key]["figures"]
        log(f"{key[0]:>22} {key[1]:>10} {key[2]:>11}: {f['exact']:5.1f} % exact, "
            f"{f['one_off']:5.1f} % at most one wrong (n = {f['n']})")

    # Calibrated on the validation quarters' reading crops (the synthetic check plates when the
    # run has no annotated folder).
    calibration_keys = [k for k in results if k[1] == "validation" and k[2] in ("widened box", "whole crop")]
    if not calibration_keys:
        calibration_keys = [("synthetic", "validation", "drawn")]
    log_p = np.concatenate([calibrate.path_log_probability(results[k]["logits"]) for k in calibration_keys])
    exact = np.concatenate([[r == t for r, t in zip(results[k]["readings"], results[k]["truths"])]
                            for k in calibration_keys])
    a, b = calibrate.fit_platt(log_p, exact)
    log(f"calibration: platt {a:.4f} {b:.4f} on {len(exact)} validation readings")

    os.makedirs(os.path.dirname(os.path.abspath(opts.out)), exist_ok=True)
    export.export(model, opts.out)
    check_keys = [k for k in results if k[1] == "validation"]
    check_inputs = np.concatenate([sets[k][0] for k in check_keys])
    diff = export.check_dnn_matches(model, opts.out, check_inputs)
    log(f"OpenCV dnn: the same greedy readings as PyTorch on {len(check_inputs)} validation crops, "
        f"logits within {diff:.2g}")
    calibrate.write(calibration_path, a, b)
    with open(opts.out, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()

    card.write(card_path, opts=opts, results=results, plates=plates, parameters=parameter_count(model),
               calibration=(a, b, log_p, exact), seconds=time.time() - started,
               train_seconds=train_seconds, sha256=digest, onnx_bytes=os.path.getsize(opts.out),
               dnn_diff=diff, checked=len(check_inputs), synthetic_count=len(syn_texts),
               time_crops=[realdata.reading_crop(p) for p in plates if p.validation]
               or list(check[0][:200]))
    log(f"wrote {opts.out} (sha256 {digest}), {calibration_path}, {card_path} "
        f"in {time.time() - started:.0f} s")
    return model, results
