"""plate-train: trains the plate reader's model and writes it with its calibration and card."""

import argparse
import shlex
import sys

from . import train


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    defaults = train.Options()
    p = argparse.ArgumentParser(
        prog="plate-train",
        description="Train the plate reader's model on synthetic plates and annotated folders "
                    "(a .txt per picture: file, x, y, width, height, text). The validation quarter "
                    "of each folder (FNV-1a of the file name mod 4 = 0) is never trained on; it "
                    "gives the figures and the calibration.")
    p.add_argument("--data", nargs="+", default=[], metavar="DIR", help="annotated folders")
    p.add_argument("--synthetic-only", action="store_true",
                   help="train on synthetic plates only (no annotated folder)")
    p.add_argument("--out", default=defaults.out, metavar="MODEL", help="ONNX file to write")
    p.add_argument("--calibration", default="", metavar="FILE",
                   help="calibration file (default: beside the model, .calibration)")
    p.add_argument("--card", default="", metavar="FILE", help="model card (default: MODEL's .md)")
    p.add_argument("--steps", type=int, default=defaults.steps)
    p.add_argument("--batch", type=int, default=defaults.batch)
    p.add_argument("--synthetic", type=int, default=defaults.synthetic,
                   help="synthetic plates drawn for training")
    p.add_argument("--synthetic-check", type=int, default=defaults.synthetic_check,
                   help="held-out synthetic plates for the figures")
    p.add_argument("--real-fraction", type=float, default=defaults.real_fraction,
                   help="share of each batch that is real crops")
    p.add_argument("--learning-rate", type=float, default=defaults.learning_rate)
    p.add_argument("--network", choices=("strided", "folded", "pooled"), default=defaults.network,
                   help="'strided': four strided 3 x 3 convolutions (fast in cv::dnn); 'folded': "
                        "three, then one 4 x 3 convolution over the remaining rows (faster); "
                        "'pooled': the earlier five 3 x 3 convolutions with pooling")
    p.add_argument("--widths", default="", metavar="C1,...",
                   help="channels of the 3 x 3 convolutions, four for 'strided' and 'folded' ("
                        "default 16,32,64,128), five for 'pooled' (16,24,48,64,96): speed against accuracy")
    p.add_argument("--head", type=int, default=defaults.head, metavar="C",
                   help="channels of the last two convolutions")
    p.add_argument("--context", type=int, default=defaults.context, metavar="K",
                   help="steps across that the last convolution looks at (odd)")
    p.add_argument("--weight-decay", type=float, default=defaults.weight_decay)
    p.add_argument("--dropout", type=float, default=defaults.dropout,
                   help="dropout before the class layer")
    p.add_argument("--augment", choices=("standard", "strong"), default=defaults.augment,
                   help="spread of the real crops' augmented views")
    p.add_argument("--variety", choices=("standard", "errors"), default=defaults.variety,
                   help="'errors' draws more look-alikes and marks beside the registration")
    p.add_argument("--finder-boxes", type=float, default=defaults.finder_boxes, metavar="SHARE",
                   help="share of the photos' training crops cut where the finder's boxes sit "
                        "(edge offsets measured on training photos), then widened as the reader "
                        "does")
    p.add_argument("--row-crops", type=float, default=defaults.row_crops, metavar="SHARE",
                   help="share of the synthetic plates cut tight on the character row, as a "
                        "character-row localizer's box sits")
    p.add_argument("--row-margin", type=float, default=defaults.row_margin, metavar="HEIGHTS",
                   help="how far those crops reach beside the row, in character heights (what "
                        "stands beside the registration comes into view)")
    p.add_argument("--photo-margin", type=float, default=defaults.photo_margin, metavar="WIDTHS",
                   help="how far the photos' other crops reach left and right of the box, in its width")
    p.add_argument("--finder-spread", type=float, default=defaults.finder_spread, metavar="TIMES",
                   help="how far the finder-like crops move from the measured offsets, in times "
                        "their default spread")
    p.add_argument("--average", default=defaults.average, metavar="none|ema:DECAY|swa:SHARE",
                   help="export an average of the weights: 'ema:0.999' an exponential moving "
                        "average over every step, 'swa:0.25' the mean over the last quarter of "
                        "the steps (batch norm statistics gathered again), 'none' the last step's "
                        f"(default {defaults.average})")
    p.add_argument("--last-weights", default="", metavar="FILE",
                   help="with --average, also write the last step's weights as ONNX, to compare")
    p.add_argument("--hold-out-inner", action="store_true",
                   help="also keep the inner quarter (FNV-1a mod 4 = 1) out of training and "
                        "report it, to compare training settings without the validation quarter")
    p.add_argument("--seed", type=int, default=defaults.seed)
    p.add_argument("--threads", type=int, default=defaults.threads)
    a = p.parse_args(argv)
    if a.data and a.synthetic_only:
        p.error("--synthetic-only and --data exclude each other")
    if not a.data and not a.synthetic_only:
        p.error("give --data DIR... (annotated folders) or --synthetic-only")
    count = len(train.DEFAULT_WIDTHS[a.network])
    try:
        widths = tuple(int(w) for w in a.widths.split(",")) if a.widths else ()
    except ValueError:
        widths = (0,)
    if (widths and (len(widths) != count or min(widths) < 1)) or a.head < 1:
        p.error(f"--widths takes {count} positive channel counts for --network={a.network}, e.g. "
                + ",".join(map(str, train.DEFAULT_WIDTHS[a.network])))
    if a.context < 1 or a.context % 2 == 0:
        p.error("--context must be an odd number of steps, e.g. 3")
    for name in ("finder_boxes", "row_crops"):
        if not 0.0 <= getattr(a, name) <= 1.0:
            p.error(f"--{name.replace('_', '-')} is a share, from 0 to 1")
    for name in ("row_margin", "photo_margin", "finder_spread"):
        if getattr(a, name) < 0.0:
            p.error(f"--{name.replace('_', '-')} must not be negative")
    try:
        train.averaging.parse(a.average)
    except ValueError as e:
        p.error(str(e))
    if a.last_weights and a.average == "none":
        p.error("--last-weights needs --average (the last step's weights are the model itself)")
    for name in ("steps", "batch", "synthetic", "threads"):
        if getattr(a, name) < 1:
            p.error(f"--{name} must be at least 1")
    opts = train.Options(data=a.data, synthetic_only=a.synthetic_only, out=a.out,
                         calibration=a.calibration, card=a.card, steps=a.steps, batch=a.batch,
                         synthetic=a.synthetic, synthetic_check=a.synthetic_check,
                         real_fraction=a.real_fraction, learning_rate=a.learning_rate,
                         network=a.network, widths=widths, head=a.head, context=a.context,
                         weight_decay=a.weight_decay,
                         dropout=a.dropout, augment=a.augment, variety=a.variety,
                         finder_boxes=a.finder_boxes, row_crops=a.row_crops,
                         row_margin=a.row_margin, photo_margin=a.photo_margin,
                         finder_spread=a.finder_spread,
                         average=a.average, last_weights=a.last_weights,
                         hold_out_inner=a.hold_out_inner, seed=a.seed, threads=a.threads,
                         command="plate-train " + " ".join(shlex.quote(x) for x in argv))
    try:
        train.run(opts)
    except train.export.ExportMismatch as e:
        print(f"plate-train: export check failed: {e}", file=sys.stderr)
        return 1
    except (ValueError, RuntimeError, OSError) as e:
        print(f"plate-train: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
