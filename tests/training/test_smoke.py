"""The training program end to end on a handful of synthetic plates, and the pieces of it that
the C++ reader must agree with bit for bit (the validation split, the preprocessing, decoding)."""

import hashlib
import os

import numpy as np
import pytest

cv2 = pytest.importorskip("cv2", reason="Debian's python3-opencv is needed for the training test")
torch = pytest.importorskip("torch", reason="Debian's python3-torch is needed for the training test")

from plate_train import alphabet, export, preprocess, realdata, split, synth, train  # noqa: E402


def _smoke_run(folder):
    opts = train.Options(synthetic_only=True, out=str(folder / "reader.onnx"), steps=12, batch=8,
                         synthetic=48, synthetic_check=24, threads=1, seed=7,
                         command="plate-train --synthetic-only (smoke)", log=lambda *_: None)
    model, results = train.run(opts)
    return opts, model, results


@pytest.fixture(scope="module")
def two_runs(tmp_path_factory):
    first = _smoke_run(tmp_path_factory.mktemp("first"))
    second = _smoke_run(tmp_path_factory.mktemp("second"))
    return first, second


def test_the_same_command_writes_the_same_model_bytes(two_runs):
    (a, _, _), (b, _, _) = two_runs
    with open(a.out, "rb") as fa, open(b.out, "rb") as fb:
        assert fa.read() == fb.read()
    with open(a.out[:-5] + ".calibration") as fa, open(b.out[:-5] + ".calibration") as fb:
        assert fa.read() == fb.read()


def test_opencv_dnn_reads_what_pytorch_reads(two_runs):
    (opts, model, _), _ = two_runs
    images, _ = train.draw_synthetic(16, 99, train.STREAM_SYNTHETIC_CHECK, 1)
    inputs = preprocess.stretch_batch(torch.from_numpy(images)).numpy()
    ours = export.torch_logits(model, inputs)
    theirs = export.dnn_logits(opts.out, inputs)
    assert theirs.shape == (16, 37, 1, 32)
    assert export.greedy(theirs) == export.greedy(ours)
    assert np.abs(theirs - ours).max() < 1e-3


def test_outputs_beside_the_model(two_runs):
    (opts, _, _), _ = two_runs
    base = opts.out[:-5]
    fields = open(base + ".calibration").read().split()
    assert fields[0] == "platt" and len(fields) == 3
    float(fields[1]), float(fields[2])
    digest = hashlib.sha256(open(opts.out, "rb").read()).hexdigest()
    card = open(base + ".md", encoding="utf-8").read()
    assert digest in card and "--synthetic-only" in card


def test_a_mismatching_export_is_refused(two_runs, tmp_path):
    (opts, model, _), _ = two_runs
    other = train.Reader().eval()
    path = str(tmp_path / "other.onnx")
    export.export(other, path)
    images, _ = train.draw_synthetic(8, 5, train.STREAM_SYNTHETIC_CHECK, 1)
    inputs = preprocess.stretch_batch(torch.from_numpy(images)).numpy()
    with pytest.raises(export.ExportMismatch):
        export.check_dnn_matches(model, path, inputs)


def test_validation_quarter_by_file_name():
    # FNV-1a 32 of "" is the offset basis 2166136261 (1 mod 4), of "a" 0xe40c292c (0 mod 4);
    # only the base name counts.
    assert split.fnv1a32(b"") == 2166136261 and not split.is_validation("")
    assert split.fnv1a32(b"a") == 0xE40C292C
    assert split.is_validation("a") and split.is_validation("/some/folder/a")
    assert not split.is_validation("/a/b")   # "b": 0xe70c2de5, 1 mod 4


def test_stretch_uses_the_82nd_and_4015th_smallest_values():
    values = np.full(4096, 50, np.uint8)
    values[:82] = 10          # lo: 82 values at or below 10
    values[-81:] = 250        # hi: 4015 values at or below 50, so 250 is above it
    values[100] = 30
    img = values.reshape(32, 128)
    x = preprocess.stretch(img)
    assert x.flat[0] == 0.0 and x.flat[200] == 1.0 and x.flat[-1] == 1.0
    assert x.flat[100] == pytest.approx(0.5)
    batch = preprocess.stretch_batch(torch.from_numpy(img[None].copy())).numpy()[0, 0]
    assert np.array_equal(batch, x)
    flat = np.full((32, 128), 77, np.uint8)    # hi == lo: divided by 1, everything 0
    assert not preprocess.stretch(flat).any()


@pytest.mark.parametrize("network, context", [("folded", 5), ("folded", 7), ("strided", 5),
                                              ("pooled", 3)])
def test_every_network_gives_the_readers_output_shape(network, context, tmp_path):
    # The reader refuses a model whose output is not 37 classes at 32 steps of one row; OpenCV's
    # dnn must run the exported file to the same shape as PyTorch.
    torch.manual_seed(0)
    net = train.make(network, (), 128, 0.1, context).eval()
    x = torch.rand(2, 1, 32, 128)
    assert tuple(net(x).shape) == (2, alphabet.NUM_CLASSES, 1, 32)
    export.export(net, str(tmp_path / "m.onnx"))
    assert export.dnn_logits(str(tmp_path / "m.onnx"), x.numpy()).shape == (2, alphabet.NUM_CLASSES, 1, 32)


@pytest.mark.parametrize("classes, text", [
    ([1, 1, 0, 1, 2, 2], "AAB"),
    ([0, 0, 0], ""),
    ([27, 0, 27, 36, 36, 26], "009Z"),
])
def test_ctc_greedy(classes, text):
    assert alphabet.ctc_greedy(classes) == text


def test_plate_text_keeps_letters_and_digits_upper_cased():
    assert alphabet.plate_text("ab-12 c.d") == "AB12CD"


def test_synthetic_plates_depend_only_on_their_seed():
    a, _ = train.draw_synthetic(6, 3, train.STREAM_SYNTHETIC, 1)
    b, texts = train.draw_synthetic(6, 3, train.STREAM_SYNTHETIC, 2)
    assert np.array_equal(a, b)
    assert a.shape == (6, 32, 128) and all(t and t.isalnum() for t in texts)


def test_the_inner_quarter_is_held_out_of_training_and_reported(tmp_path):
    # A crop folder of drawn plates whose names fall in all four quarters; --hold-out-inner must
    # train on quarters 2 and 3 only and report quarter 1 apart (quarter 0 stays validation).
    images, texts = train.draw_synthetic(16, 3, train.STREAM_SYNTHETIC_CHECK, 1)
    quarter = {}
    for i, (image, text) in enumerate(zip(images, texts)):
        name = f"p{i}.png"
        cv2.imwrite(str(tmp_path / name), image)
        (tmp_path / f"p{i}.txt").write_text(f"{name}\t0\t0\t128\t32\t{text}\n")
        quarter[name] = split.fnv1a32(name.encode()) % 4
    assert {0, 1} <= set(quarter.values())
    assert all(split.is_inner(n) == (q == 1) for n, q in quarter.items())
    opts = train.Options(data=[str(tmp_path)], out=str(tmp_path / "out" / "reader.onnx"), steps=2,
                         batch=8, synthetic=16, synthetic_check=8, threads=1, seed=7,
                         hold_out_inner=True, command="plate-train (inner smoke)",
                         log=lambda *_: None)
    trained = train.training_plates(realdata.load_folder(str(tmp_path)), hold_out_inner=True)
    assert trained and {quarter[p.name] for p in trained} <= {2, 3}
    _, results = train.run(opts)
    folder = tmp_path.name
    for name_quarter, wanted in (("validation", {0}), ("training", {2, 3}), ("inner", {1})):
        names = results[(folder, name_quarter, "whole crop")]["names"]
        assert {quarter[n] for n in names} == wanted
        assert len(names) == sum(q in wanted for q in quarter.values())


def test_finder_views_cut_no_further_into_the_plate_than_allowed():
    # A photo's plate at (100, 50), 200 x 40 in a large region: every drawn finder box, once
    # widened as the reader widens it, keeps the plate but for the allowed cut at each edge,
    # and the same generator state draws the same view.
    plate = realdata.Plate("photos", "p.jpg", "AB123", np.zeros((200, 400), np.uint8),
                           (100, 50, 200, 40), False, False)
    left, right, top, bottom = realdata._FINDER_CUT
    for seed in range(200):
        x0, y0, x1, y1 = realdata.finder_view(plate, np.random.default_rng(seed))
        assert x0 <= 100 + left * 200 and x1 >= 300 - right * 200
        assert y0 <= 50 + top * 40 and y1 >= 90 - bottom * 40
        assert x1 - x0 > 200 * 0.5 and y1 - y0 > 40 * 0.5
        again = realdata.finder_view(plate, np.random.default_rng(seed))
        assert again == (x0, y0, x1, y1)
