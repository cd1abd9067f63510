"""The project's validation split: a picture is in the validation quarter when the 32-bit FNV-1a
hash of its file name (base name with extension, UTF-8) is 0 modulo 4. Fixed by name, so every
tool and every engineer gets the same quarter, and it is never trained on."""

import os
import re


def fnv1a32(data):
    h = 2166136261
    for byte in data:
        h ^= byte
        h = (h * 16777619) & 0xFFFFFFFF
    return h


def is_validation(file_name):
    return fnv1a32(os.path.basename(file_name).encode("utf-8")) % 4 == 0


def is_inner(file_name):
    """The inner quarter of the training pictures (hash 1 modulo 4): held out of training by
    --hold-out-inner so that training variants are compared without looking at the validation
    quarter."""
    return fnv1a32(os.path.basename(file_name).encode("utf-8")) % 4 == 1


# The fitting scripts' held-out figures, on the training pictures only: five folds fixed by name
# (the hash's bits above the two that pick the quarter), and the sources the file names tell.
FOLDS = 5


def fold_of(file_name):
    return (fnv1a32(os.path.basename(file_name).encode("utf-8")) >> 2) % FOLDS


def source_of(file_name):
    """The camera or collection a picture comes from, as its file name tells: UUID-named pictures
    are one source, the others the letters before their number (wts-lg-000012: wts-lg)."""
    name = os.path.basename(file_name)
    if re.match(r"[0-9a-f]{8}-[0-9a-f]{4}-", name):
        return "uuid"
    match = re.match(r"([A-Za-z_-]*?)[-_]?[0-9]", name)
    return match.group(1) if match and match.group(1) else name
