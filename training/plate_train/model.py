"""The reader's network: all-convolutional (OpenCV 4.6's ONNX importer runs every layer of it
exactly), a gray 32 x 128 crop in, 37 class scores at each of 32 steps across the plate out."""

import torch
from torch import nn

from .alphabet import NUM_CLASSES


def _conv(cin, cout, kernel=3, stride=1, padding=1):
    return [nn.Conv2d(cin, cout, kernel, stride, padding, bias=False), nn.BatchNorm2d(cout),
            nn.ReLU(inplace=True)]


class _Network(nn.Module):
    """Convolutional features, dropout, then a 1 x 1 convolution giving the classes at each step:
    what every reader network ends in (the module names, and so the ONNX file's, are theirs)."""

    def __init__(self, layers, head, dropout):
        super().__init__()
        self.features = nn.Sequential(*layers)
        self.dropout = nn.Dropout(dropout)
        self.classes = nn.Conv2d(head, NUM_CLASSES, 1)

    def forward(self, x):
        return self.classes(self.dropout(self.features(x)))


def _strided_front(c1, c2, c3):
    """Three strided 3 x 3 convolutions: 32 x 128 to 16 x 64, 8 x 32, then 4 x 32."""
    return _conv(1, c1, stride=2) + _conv(c1, c2, stride=2) + _conv(c2, c3, stride=(2, 1))


class Reader(_Network):
    """Four strided 3 x 3 convolutions with batch norm: the first two halve both sides (to 16 x 64,
    then 8 x 32), the next two the height only (to 4 x 32, then 2 x 32, keeping 32 steps across);
    a 2 x 1 convolution folds the height, a 1 x `context` one looks at the neighbouring steps,
    a 1 x 1 one gives the classes. Output N x 37 x 1 x 32.

    Striding instead of pooling spends no convolution on the full 32 x 128 picture and leaves
    cv::dnn, whose every layer has a fixed cost on a plate this small, seven layers to run (batch
    norm and ReLU fold into the convolutions): with the default channels about 12 M
    multiply-adds, a forward pass of 0.40 ms on one core, where the earlier network of five
    unstrided convolutions and four poolings (PooledReader: 16 M, twelve layers) takes 0.74 ms.
    On the inner quarter it reads as well (measured in the card it was shipped with, in the history
    of models/reader.md). Looking across five steps instead of three costs 0.03 ms and read
    better; 96 channels instead of 128 in the fourth convolution save 0.04 ms and read worse."""

    def __init__(self, widths=(16, 32, 64, 128), head=128, dropout=0.1, context=5):
        c1, c2, c3, c4 = widths
        super().__init__(_strided_front(c1, c2, c3) + _conv(c3, c4, stride=(2, 1)) +
                         _conv(c4, head, (2, 1), 1, 0) +
                         _conv(head, head, (1, context), 1, (0, context // 2)), head, dropout)


class FoldedReader(_Network):
    """The strided network with the height folded in one convolution: three strided 3 x 3
    convolutions (to 16 x 64, 8 x 32, then 4 x 32), then a 4 x 3 one that sees the four rows at
    once (to 1 x 32), where Reader spends a strided 3 x 3 convolution (to 2 x 32) and a 2 x 1 one;
    a 1 x `context` convolution looks at the neighbouring steps, a 1 x 1 one gives the classes.

    Each step's window across the plate is the same (three columns, then `context` steps), but
    cv::dnn runs six layers instead of seven and about 9.6 M multiply-adds instead of 12: with
    the default channels 0.32 ms a forward pass on one core against Reader's 0.40 ms. On the inner
    quarter it reads as well as Reader over two seeds each, and neither two more steps of context
    (0.36 ms) nor 80 channels at 4 x 32 (0.36 ms) read better (models/reader.md)."""

    def __init__(self, widths=(16, 32, 64, 128), head=128, dropout=0.1, context=5):
        c1, c2, c3, c4 = widths
        super().__init__(_strided_front(c1, c2, c3) + _conv(c3, c4, (4, 3), 1, (0, 1)) +
                         _conv(c4, head, (1, context), 1, (0, context // 2)), head, dropout)


class PooledReader(_Network):
    """The earlier network, kept to compare with: five unstrided 3 x 3 convolutions with batch
    norm, pooled 2 x 2 twice (to 8 x 32) and then 2 x 1 twice (to 2 x 32); a 2 x 1 convolution
    folds the height, a 1 x `context` one looks at the neighbouring steps, a 1 x 1 one gives the
    classes. About 16 M multiply-adds and twelve cv::dnn layers: 0.74 ms on one core."""

    def __init__(self, widths=(16, 24, 48, 64, 96), head=128, dropout=0.1, context=3):
        c1, c2, c3, c4, c5 = widths
        layers = []
        layers += _conv(1, c1) + [nn.MaxPool2d(2, 2)]
        layers += _conv(c1, c2) + [nn.MaxPool2d(2, 2)]
        layers += _conv(c2, c3) + [nn.MaxPool2d((2, 1), (2, 1))]
        layers += _conv(c3, c4) + [nn.MaxPool2d((2, 1), (2, 1))]
        layers += _conv(c4, c5)
        layers += _conv(c5, head, (2, 1), 1, 0)
        layers += _conv(head, head, (1, context), 1, (0, context // 2))
        super().__init__(layers, head, dropout)


NETWORKS = {"strided": Reader, "folded": FoldedReader, "pooled": PooledReader}
DEFAULT_WIDTHS = {"strided": (16, 32, 64, 128), "folded": (16, 32, 64, 128),
                  "pooled": (16, 24, 48, 64, 96)}


def make(network, widths, head, dropout, context):
    """The network named `network` ("strided", "folded" or "pooled"); widths () for its default
    channels."""
    return NETWORKS[network](tuple(widths) or DEFAULT_WIDTHS[network], head, dropout, context)


def parameter_count(model):
    return sum(p.numel() for p in model.parameters())
