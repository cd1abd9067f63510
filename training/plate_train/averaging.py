"""Weight averaging: the model exported is an average of the weights along the end of training
instead of the last step's, which often lands nearer the middle of a wide minimum than any one
step and reads unseen data better; the network, and so the reader's forward, are the same. (For
the reader's recipe it changed the inner quarter's readings by less than a plate a run over ten
seeds, training/README.md, so it is off by default.)

- `ema:DECAY`: an exponential moving average updated after every optimizer step,
  avg = DECAY avg + (1 - DECAY) w, of the parameters and of the batch norms' running mean and
  variance alike (the statistics follow the weights they were gathered with, as slowly).
- `swa:SHARE`: the plain mean of the weights after each of the last SHARE of the steps (the one-cycle
  schedule's annealing end); the batch norms' statistics are then gathered again, for the
  averaged weights, over batches drawn as in training (a mean of the weights is not a mean of
  the statistics they would give).
- `none`: the last step's weights.

Deterministic: the updates are fixed arithmetic in a fixed order, and the batches for the batch
norms are drawn from the run's seed."""

import copy

import torch


def parse(text):
    """("none", 0.0), ("ema", decay) or ("swa", share) from `none`, `ema:0.999`, `swa:0.25`;
    ValueError with what is wrong otherwise."""
    kind, _, value = text.partition(":")
    if kind == "none" and not value:
        return "none", 0.0
    if kind not in ("ema", "swa") or not value:
        raise ValueError(f"--average takes none, ema:DECAY or swa:SHARE, not {text!r}")
    try:
        number = float(value)
    except ValueError:
        raise ValueError(f"--average {text!r}: {value!r} is not a number") from None
    if kind == "ema" and not 0.0 < number < 1.0:
        raise ValueError(f"--average {text!r}: the decay must be between 0 and 1 (e.g. 0.999)")
    if kind == "swa" and not 0.0 < number <= 1.0:
        raise ValueError(f"--average {text!r}: the share of the steps must be in (0, 1] (e.g. 0.25)")
    return kind, number


def describe(text):
    kind, value = parse(text)
    if kind == "ema":
        return (f"the exported weights an exponential moving average (decay {value:g}, every "
                "step, batch norm statistics averaged alike)")
    if kind == "swa":
        return (f"the exported weights the mean of those after each of the last {value:g} of the "
                "steps, batch norm statistics gathered again for them")
    return "the exported weights the last step's"


def _float_state(model):
    """The tensors averaged: every floating-point parameter and buffer (batch norms' running mean
    and variance), by name; the integer batch counters are not averaged."""
    return {k: v for k, v in model.state_dict().items() if v.dtype.is_floating_point}


class WeightAverage:
    """Keeps the average of `model`'s weights over a run of `steps` optimizer steps: call
    `update(model, step)` after each step (step counted from 0), then `result(model)` once for the
    averaged model (a copy; the batch norms' statistics still to gather again when
    `needs_batch_norm_statistics`)."""

    def __init__(self, setting, model, steps):
        self.kind, self.value = parse(setting)
        self.first = 0
        if self.kind == "swa":
            self.first = steps - max(1, int(round(self.value * steps)))
        self.count = 0
        self.average = None
        if self.kind == "ema":
            self.average = {k: v.detach().clone() for k, v in _float_state(model).items()}

    @property
    def needs_batch_norm_statistics(self):
        return self.kind == "swa"

    @torch.no_grad()
    def update(self, model, step):
        if self.kind == "none":
            return
        state = _float_state(model)
        if self.kind == "ema":
            for k, avg in self.average.items():
                avg.mul_(self.value).add_(state[k], alpha=1.0 - self.value)
        elif step >= self.first:
            self.count += 1
            if self.average is None:
                self.average = {k: v.detach().clone() for k, v in state.items()}
            else:
                for k, avg in self.average.items():
                    avg.add_(state[k] - avg, alpha=1.0 / self.count)

    def result(self, model):
        """A copy of `model` carrying the averaged weights (the model itself when averaging is
        off or nothing was averaged)."""
        if self.kind == "none" or self.average is None:
            return model
        averaged = copy.deepcopy(model)
        state = averaged.state_dict()
        for k, avg in self.average.items():
            state[k].copy_(avg)
        return averaged


@torch.no_grad()
def gather_batch_norm_statistics(model, batches):
    """Sets every batch norm's running mean and variance to their mean over `batches` (model
    inputs), as training would have gathered them for these weights; the rest of the model is
    left as it is (dropout off)."""
    norms = [m for m in model.modules() if isinstance(m, torch.nn.modules.batchnorm._BatchNorm)]
    if not norms:
        return model
    was_training = model.training
    model.eval()
    saved = []
    for m in norms:
        m.reset_running_stats()
        saved.append(m.momentum)
        m.momentum = None          # a cumulative mean over the batches, equally weighted
        m.train()
    for x in batches:
        model(x)
    for m, momentum in zip(norms, saved):
        m.momentum = momentum
    model.train(was_training)
    return model
