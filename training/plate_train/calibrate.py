"""Platt scaling of the greedy CTC path's probability: confidence = 1 / (1 + exp(-(A ln p + B)))
fitted on validation readings so that a confidence of 0.9 means about nine in ten such readings
are exact."""

import numpy as np


def path_log_probability(logits):
    """ln p of the greedy path: the sum over steps of the chosen class's log softmax."""
    z = logits[:, :, 0, :].astype(np.float64)              # N x C x T
    z = z - z.max(axis=1, keepdims=True)
    log_softmax = z - np.log(np.exp(z).sum(axis=1, keepdims=True))
    return log_softmax.max(axis=1).sum(axis=1)


def fit_platt(log_p, exact, iterations=100, prior=1.0):
    """Logistic regression of exact (0/1) on ln p by Newton's method. A weak prior towards
    A = 1, B = 0 (the confidence is then p itself) keeps the fit finite when every reading of a
    small validation set is right, or when the two classes separate perfectly."""
    x = np.asarray(log_p, np.float64)
    y = np.asarray(exact, np.float64)
    w = np.array([1.0, 0.0])
    for _ in range(iterations):
        s = 1.0 / (1.0 + np.exp(-(w[0] * x + w[1])))
        grad = np.array([((s - y) * x).sum(), (s - y).sum()]) + prior * (w - [1.0, 0.0])
        r = s * (1 - s)
        hess = np.array([[(r * x * x).sum(), (r * x).sum()], [(r * x).sum(), r.sum()]])
        hess += prior * np.eye(2)
        step = np.linalg.solve(hess, grad)
        w -= step
        if np.abs(step).max() < 1e-10:
            break
    return float(w[0]), float(w[1])


def confidence(log_p, a, b):
    return 1.0 / (1.0 + np.exp(-(a * np.asarray(log_p) + b)))


def write(path, a, b):
    with open(path, "w", encoding="ascii") as f:
        f.write(f"platt {a:.6f} {b:.6f}\n")


def read(path):
    """The (a, b) that write() wrote to path."""
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.split()
            if len(words) == 3 and words[0] == "platt":
                return float(words[1]), float(words[2])
    raise ValueError(f"{path}: no platt line")
