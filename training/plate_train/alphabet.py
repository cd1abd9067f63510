"""The reader's classes: 0 is the CTC blank, 1..26 are 'A'..'Z', 27..36 are '0'..'9'."""

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
NUM_CLASSES = len(ALPHABET) + 1
BLANK = 0
_INDEX = {c: i + 1 for i, c in enumerate(ALPHABET)}


def plate_text(annotation_text):
    """The registration as the reader outputs it: upper case, letters and digits only (spaces,
    dashes and dots of the annotation are not characters of the plate)."""
    return "".join(c for c in annotation_text.upper() if c in _INDEX)


def encode(text):
    return [_INDEX[c] for c in text]


def ctc_greedy(classes):
    """Best path decoding: merge repeated classes, then drop blanks."""
    out = []
    previous = BLANK
    for c in classes:
        c = int(c)
        if c != previous and c != BLANK:
            out.append(ALPHABET[c - 1])
        previous = c
    return "".join(out)


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        diagonal, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (ca != cb))
    return row[len(b)]
