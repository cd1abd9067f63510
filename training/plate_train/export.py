"""Export to ONNX for OpenCV 4.6's dnn, and the check that dnn reads what PyTorch reads."""

import cv2
import numpy as np
import torch

from . import alphabet

OPSET = 11


def export(model, path):
    """Writes the model (eval mode, batch norm folded into the convolutions) as ONNX opset 11,
    input `input` N x 1 x 32 x 128, output `logits` N x 37 x 1 x 32."""
    model.eval()
    dummy = torch.zeros(1, 1, 32, 128)
    # The exporter merges initializers of equal value into one and refers to it through Identity
    # nodes, which OpenCV 4.6's importer rejects; merging only what is the same tensor keeps
    # every weight its own initializer (ours share none).
    dedup = torch._C._jit_pass_onnx_deduplicate_initializers
    torch._C._jit_pass_onnx_deduplicate_initializers = lambda g, p, _train: dedup(g, p, True)
    try:
        torch.onnx.export(model, dummy, path, opset_version=OPSET, input_names=["input"],
                          output_names=["logits"],
                          dynamic_axes={"input": {0: "batch"}, "logits": {0: "batch"}})
    finally:
        torch._C._jit_pass_onnx_deduplicate_initializers = dedup


def torch_logits(model, inputs, batch=256):
    model.eval()
    out = []
    with torch.no_grad():
        for i in range(0, len(inputs), batch):
            out.append(model(torch.from_numpy(np.ascontiguousarray(inputs[i:i + batch]))).numpy())
    return np.concatenate(out) if out else np.zeros((0, alphabet.NUM_CLASSES, 1, 32), np.float32)


def dnn_logits(path, inputs):
    """Logits from OpenCV's dnn, one plate at a time as the C++ reader runs it."""
    net = cv2.dnn.readNetFromONNX(path)
    out = []
    for x in inputs:
        net.setInput(x[None])
        out.append(net.forward().copy())
    return np.concatenate(out) if out else np.zeros((0, alphabet.NUM_CLASSES, 1, 32), np.float32)


def greedy(logits):
    return [alphabet.ctc_greedy(l[:, 0, :].argmax(axis=0)) for l in logits]


class ExportMismatch(RuntimeError):
    pass


def check_dnn_matches(model, path, inputs, tolerance=1e-3):
    """Raises ExportMismatch unless OpenCV's dnn gives, for every input, the greedy reading
    PyTorch gives and logits within `tolerance`. Returns the largest logit difference."""
    ours = torch_logits(model, inputs)
    theirs = dnn_logits(path, inputs)
    if ours.shape != theirs.shape:
        raise ExportMismatch(f"{path}: dnn output shape {theirs.shape}, PyTorch {ours.shape}")
    diff = float(np.abs(ours - theirs).max()) if len(ours) else 0.0
    a, b = greedy(ours), greedy(theirs)
    differing = [i for i in range(len(a)) if a[i] != b[i]]
    if differing:
        i = differing[0]
        raise ExportMismatch(f"{path}: OpenCV dnn reads {len(differing)} of {len(a)} crops "
                             f"differently from PyTorch (first: {b[i]!r} against {a[i]!r})")
    if diff > tolerance:
        raise ExportMismatch(f"{path}: dnn logits differ from PyTorch's by {diff:.3g} "
                             f"(more than {tolerance})")
    return diff
