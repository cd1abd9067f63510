"""Weight averaging (plate-train --average): the averages against hand-computed values, the batch
norms' statistics gathered again, the option's parsing, and that averaging leaves training alone."""

import pytest

torch = pytest.importorskip("torch", reason="Debian's python3-torch is needed for the training test")
pytest.importorskip("cv2", reason="Debian's python3-opencv is needed for the training test")

from torch import nn  # noqa: E402

from plate_train import averaging, train  # noqa: E402


def _tiny():
    """One weight and one batch norm of one channel: every averaged tensor is a number."""
    model = nn.Sequential(nn.Conv2d(1, 1, 1, bias=False), nn.BatchNorm2d(1))
    _set(model, 0.0)
    return model


def _set(model, value):
    """The weight, the batch norm's scale and shift, its running mean and variance all `value`,
    as if an optimizer step (and the batch statistics) had made them so."""
    with torch.no_grad():
        for tensor in (model[0].weight, model[1].weight, model[1].bias,
                       model[1].running_mean, model[1].running_var):
            tensor.fill_(value)
        model[1].num_batches_tracked.fill_(int(value) + 10)


def _values(model):
    return [float(t) for t in (model[0].weight, model[1].weight, model[1].bias,
                               model[1].running_mean, model[1].running_var)]


@pytest.mark.parametrize("setting, steps, weights, expected", [
    # avg = d avg + (1 - d) w from the starting weights 0: 0.5 * 0 + 0.5 * 2 = 1, then
    # 0.5 * 1 + 0.5 * 4 = 2.5, then 0.5 * 2.5 + 0.5 * 1 = 1.75.
    ("ema:0.5", 3, [2.0, 4.0, 1.0], 1.75),
    # 0.9 * 0 + 0.1 * 10 = 1, then 0.9 * 1 + 0.1 * 20 = 2.9.
    ("ema:0.9", 2, [10.0, 20.0], 2.9),
    # The last half of 4 steps: the mean of the weights after steps 2 and 3, (3 + 5) / 2.
    ("swa:0.5", 4, [1.0, 2.0, 3.0, 5.0], 4.0),
    # The last quarter of 8 steps: steps 6 and 7 only.
    ("swa:0.25", 8, [9.0] * 6 + [1.0, 2.0], 1.5),
    # Every step: the plain mean.
    ("swa:1", 3, [1.0, 2.0, 6.0], 3.0),
])
def test_the_average_of_known_weights(setting, steps, weights, expected):
    model = _tiny()
    average = averaging.WeightAverage(setting, model, steps)
    for step, w in enumerate(weights):
        _set(model, w)
        average.update(model, step)
    averaged = average.result(model)
    assert averaged is not model
    assert _values(averaged) == pytest.approx([expected] * 5, abs=1e-6)
    assert _values(model) == pytest.approx([weights[-1]] * 5)       # the model itself untouched
    assert int(averaged[1].num_batches_tracked) == int(weights[-1]) + 10   # counters not averaged
    assert average.needs_batch_norm_statistics == setting.startswith("swa")


def test_without_averaging_the_model_is_the_last_steps():
    model = _tiny()
    average = averaging.WeightAverage("none", model, 2)
    _set(model, 3.0)
    average.update(model, 0)
    assert average.result(model) is model and _values(model) == [3.0] * 5


def test_batch_norm_statistics_are_the_mean_over_the_batches():
    # Two batches of equal size: the running mean is the mean of the two batch means and the
    # running variance the mean of the two unbiased batch variances, whatever they were before;
    # the weights are not touched, dropout stays off, and the model's mode is kept.
    model = nn.Sequential(nn.BatchNorm2d(1), nn.Dropout(0.9))
    with torch.no_grad():
        model[0].running_mean.fill_(100.0)
        model[0].running_var.fill_(100.0)
        model[0].weight.fill_(2.0)
    model.eval()
    first = torch.tensor([1.0, 3.0]).reshape(2, 1, 1, 1)     # mean 2, unbiased variance 2
    second = torch.tensor([4.0, 8.0]).reshape(2, 1, 1, 1)    # mean 6, unbiased variance 8
    averaging.gather_batch_norm_statistics(model, iter([first, second]))
    assert float(model[0].running_mean) == pytest.approx(4.0)
    assert float(model[0].running_var) == pytest.approx(5.0)
    assert float(model[0].weight) == 2.0 and model[0].momentum == 0.1
    assert not model.training and not model[1].training


@pytest.mark.parametrize("text, parsed", [
    ("none", ("none", 0.0)), ("ema:0.999", ("ema", 0.999)), ("swa:0.25", ("swa", 0.25)),
    ("swa:1", ("swa", 1.0)),
])
def test_the_option_parses(text, parsed):
    assert averaging.parse(text) == parsed


@pytest.mark.parametrize("text", ["", "ema", "ema:", "ema:1", "ema:0", "ema:-0.5", "ema:x",
                                  "swa:0", "swa:1.5", "mean:0.5", "none:0.5"])
def test_a_wrong_option_is_refused(text):
    with pytest.raises(ValueError, match="--average"):
        averaging.parse(text)


def _run(folder, average, last_weights=""):
    opts = train.Options(synthetic_only=True, out=str(folder / "reader.onnx"), steps=10, batch=8,
                         synthetic=40, synthetic_check=16, threads=1, seed=5, average=average,
                         last_weights=last_weights, command="plate-train (averaging smoke)",
                         log=lambda *_: None)
    train.run(opts)
    with open(opts.out, "rb") as f:
        return f.read()


@pytest.mark.parametrize("average", ["ema:0.9", "swa:0.5"])
def test_averaging_leaves_the_training_itself_alone(average, tmp_path):
    # The last step's weights of an averaged run are, byte for byte, the model of the same run
    # without averaging: keeping the average draws no random number and moves no weight; and
    # what is exported is the average, not the last step's weights.
    plain = _run(tmp_path / "plain", "none")
    averaged = _run(tmp_path / "averaged", average, str(tmp_path / "last.onnx"))
    assert (tmp_path / "last.onnx").read_bytes() == plain
    assert averaged != plain
