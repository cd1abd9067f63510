"""The reader's network: all-convolutional (OpenCV 4.6's ONNX importer runs every layer of it
exactly), a gray 32 x 128 crop in, 37 class scores at each of 32 steps across the plate out."""

import torch
from torch import nn

from .alphabet import NUM_CLASSES


def _conv(cin, cout, kernel=3, padding=1):
    return [nn.Conv2d(cin, cout, kernel, padding=padding, bias=False), nn.BatchNorm2d(cout),
            nn.ReLU(inplace=True)]


class Reader(nn.Module):
    """3 x 3 convolutions with batch norm, pooled 2 x 2 twice (to 8 x 32) and then 2 x 1 twice
    (to 2 x 32, keeping 32 steps across); a 2 x 1 convolution folds the height, a 1 x 3 one looks
    at the neighbouring steps, a 1 x 1 one gives the classes. Output N x 37 x 1 x 32.

    About 17 M multiply-adds: OpenCV's dnn runs it in about 0.75 ms on one busy core; wider and
    deeper variants cost 1.0-1.6 ms there and read no better on the folders tried."""

    def __init__(self, widths=(16, 24, 48, 64, 96), head=128, dropout=0.1):
        super().__init__()
        c1, c2, c3, c4, c5 = widths
        layers = []
        layers += _conv(1, c1) + [nn.MaxPool2d(2, 2)]
        layers += _conv(c1, c2) + [nn.MaxPool2d(2, 2)]
        layers += _conv(c2, c3) + [nn.MaxPool2d((2, 1), (2, 1))]
        layers += _conv(c3, c4) + [nn.MaxPool2d((2, 1), (2, 1))]
        layers += _conv(c4, c5)
        layers += _conv(c5, head, (2, 1), 0)
        layers += _conv(head, head, (1, 3), (0, 1))
        self.features = nn.Sequential(*layers)
        self.dropout = nn.Dropout(dropout)
        self.classes = nn.Conv2d(head, NUM_CLASSES, 1)

    def forward(self, x):
        return self.classes(self.dropout(self.features(x)))


def parameter_count(model):
    return sum(p.numel() for p in model.parameters())
