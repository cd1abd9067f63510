"""Synthetic plates: random registrations in the layouts of US, European and Brazilian (old
ABC-1234 and Mercosur ABC1D23) plates and general ones, drawn with Debian fonts over plate-like
backgrounds with what real plates carry around the registration (state names and slogans above
and below, stickers, frames, screws, the EU's coloured strip, logos between the groups), in both
polarities, then seen by a camera (perspective, crop from tight on the row to the plate with its
surround, 9-40 pixel characters, blur, noise, JPEG).

Every sample depends only on its own seed, so a set is the same whatever the number of worker
processes that draw it."""

import numpy as np
import cv2
from PIL import Image, ImageDraw, ImageFont

from . import degrade, fonts, preprocess

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGITS = "0123456789"
# Characters that plates confuse most; drawn more often so that the model sees them side by side.
LOOKALIKES = "0OQD1I8B5S2Z6G"

WORDS = [
    "ALASKA", "ARIZONA", "COLORADO", "DELAWARE", "FLORIDA", "GEORGIA", "HAWAII", "IDAHO",
    "ILLINOIS", "INDIANA", "IOWA", "KANSAS", "KENTUCKY", "LOUISIANA", "MAINE", "MARYLAND",
    "MICHIGAN", "MINNESOTA", "MONTANA", "NEVADA", "NEW YORK", "OHIO", "OKLAHOMA", "OREGON",
    "TEXAS", "UTAH", "VERMONT", "VIRGINIA", "WASHINGTON", "WYOMING", "CALIFORNIA", "ONTARIO",
    "QUEBEC", "SAO PAULO", "RIO DE JANEIRO", "BRASIL", "MERCOSUR", "PARANA", "BAHIA",
    "Garden State", "Sunshine State", "Land of Lincoln", "Great Lakes", "Live Free or Die",
    "Famous Potatoes", "Grand Canyon State", "The First State", "Aloha State", "Ocean State",
    "Wild, Wonderful", "Empire State", "Evergreen State", "Lone Star State", "The Silver State",
    "10,000 lakes", "Vacationland", "Green Mountains", "Peace Garden State", "Spirit of America",
    "COUNTY", "DEALER", "AUTO SALES", "MOTORS", "TRUCK", "TRAILER", "PASSENGER", "VETERAN",
    "Explore", "Discover", "Scenic", "First in Flight", "Celebrating", "Heart of", "Since 1905",
    "www.", ".com", "FEB", "MAR", "JUN", "SEP", "DEC", "2009", "2012", "COMMERCIAL",
]


class _Glyphs:
    """Glyph masks of one font drawn once at a large size, cut to their ink columns and to the
    font's cap band, so that a line of any size is built by resizing cached masks."""

    SIZE = 72

    def __init__(self, path):
        self.font = ImageFont.truetype(path, self.SIZE)
        top = self.font.getbbox("H0")[1]
        bottom = self.font.getbbox("H0")[3]
        self.cap = bottom - top
        # The band keeps a little room above and below the caps (Q's tail, J's hook).
        self.band = (max(0, top - self.cap // 6), bottom + self.cap // 6)
        self.masks = {}

    def mask(self, char, stroke):
        key = (char, stroke)
        if key not in self.masks:
            w = self.SIZE * 2
            h = self.band[1] + 2 * stroke + 4
            img = Image.new("L", (w, h), 0)
            ImageDraw.Draw(img).text((stroke + 2, 0), char, fill=255, font=self.font,
                                     stroke_width=stroke, stroke_fill=255)
            a = np.asarray(img)[self.band[0]: self.band[1] + 2 * stroke]
            cols = np.nonzero(a.max(axis=0) > 40)[0]
            if len(cols) == 0:
                a = np.zeros((a.shape[0], self.SIZE // 3), np.uint8)
            else:
                a = a[:, cols[0]: cols[-1] + 1]
            self.masks[key] = a
        return self.masks[key]


_GLYPH_CACHE = {}


def _glyphs(path):
    if path not in _GLYPH_CACHE:
        _GLYPH_CACHE[path] = _Glyphs(path)
    return _GLYPH_CACHE[path]


def _special_mask(char, height, width_hint):
    """Shapes no Debian font draws but plates use: a bare bar for 1 and a serif I."""
    w = max(2, int(round(width_hint)))
    stroke = max(2, int(round(height * 0.14)))
    m = np.zeros((height, max(w, stroke + 2)), np.uint8)
    cx = m.shape[1] // 2
    top, bottom = int(height * 0.14), int(height * 0.86)
    m[top:bottom, cx - stroke // 2: cx - stroke // 2 + stroke] = 255
    if char == "I":
        m[top: top + stroke, :] = 255
        m[bottom - stroke: bottom, :] = 255
    return m


# Variety knobs: how often a look-alike character is drawn and how often (and how close) a mark
# stands beside the registration. "errors" draws more of both, where real plates are misread.
VARIETY = {"lookalike": 0.2, "mark": {"us": 0.6, "general": 0.3, "eu": 0.1}, "mark_other": 0.05,
           "mark_gap": (0.05, 0.45)}


# How the synthetic plates are cropped: the share cut tight on the character row (as a
# character-row localizer's box is, then widened by the reader) and how far such a crop may reach
# beyond the row on each side, in character heights: far enough and it takes in what stands beside
# the registration (a bolt, a frame's edge, a sticker, a stacked code), which a finder's box does.
CROPS = {"row": 0.2, "row_margin": 0.4}


def set_crops(row, row_margin):
    CROPS.update(row=row, row_margin=row_margin)


def set_variety(name):
    if name == "errors":
        VARIETY.update(lookalike=0.32, mark={"us": 0.75, "general": 0.45, "eu": 0.3},
                       mark_other=0.15, mark_gap=(0.02, 0.45))


def _random_char(rng, pool):
    if rng.random() < VARIETY["lookalike"]:
        candidates = [c for c in LOOKALIKES if c in pool]
        if candidates:
            return candidates[int(rng.integers(len(candidates)))]
    return pool[int(rng.integers(len(pool)))]


def _from_pattern(rng, pattern):
    """'L' a letter, 'D' a digit, 'X' either, ' ' or '-' or '.' a separator (a gap)."""
    out = []
    for p in pattern:
        if p == "L":
            out.append(_random_char(rng, LETTERS))
        elif p == "D":
            out.append(_random_char(rng, DIGITS))
        elif p == "X":
            out.append(_random_char(rng, LETTERS + DIGITS))
        else:
            out.append(p)
    return "".join(out)


US_PATTERNS = ["LLL DDDD", "LLL-DDDD", "LLL DDD", "DLLL DDD", "DDD LLL", "D LLL DDD", "LL DDDDD",
               "DDDDDD", "DDD DDD", "LLL DDL", "DLL DDD", "DD LLL D", "LLL LDD", "DDDDDDD",
               "LL DDDD", "DLLDDDD", "DLDDDDL", "LLDDDD", "DDLLDD", "XXXXX", "XXXXXX", "XXXXXXX",
               "DDD-LLL", "LLLDDD", "LDD LLL", "DDDLLLD", "X XXXX", "XXXX"]
EU_PATTERNS = ["LL DD LLL", "L LL DDDD", "LL LL DDD", "LLL LL DDD", "LL-DDD-LL", "LL DDD LL",
               "DDDD LLL", "LL DDDD LL", "DD LLL DD", "LLL DDDD", "LL DDDDD", "L DDDD LL",
               "LL DDD", "LLL DDD", "DDD LL DD", "LL DDDD", "LLDDLLL", "LL-DD-DD"]
BR_OLD_PATTERNS = ["LLL-DDDD", "LLL DDDD"]
MERCOSUR_PATTERNS = ["LLLDLDD", "LLL DLDD"]


def _random_text(rng, kind):
    if kind == "us":
        return _from_pattern(rng, US_PATTERNS[int(rng.integers(len(US_PATTERNS)))])
    if kind == "eu":
        return _from_pattern(rng, EU_PATTERNS[int(rng.integers(len(EU_PATTERNS)))])
    if kind == "br_old":
        return _from_pattern(rng, BR_OLD_PATTERNS[int(rng.integers(len(BR_OLD_PATTERNS)))])
    if kind == "mercosur":
        return _from_pattern(rng, MERCOSUR_PATTERNS[int(rng.integers(len(MERCOSUR_PATTERNS)))])
    n = int(rng.integers(2, 10))
    chars = [_random_char(rng, LETTERS + DIGITS) for _ in range(n)]
    for _ in range(int(rng.integers(0, 3))):
        at = int(rng.integers(1, n))
        chars.insert(at, " -."[int(rng.integers(3))])
    text = "".join(chars).strip(" -.")
    return text if any(c.isalnum() for c in text) else "A1"


def _line(rng, text, font_path, cap_px, squeeze, spacing, stroke, special_ones):
    """The mask of one line of plate characters (float 0..1) and the x centres of its gaps:
    separators become gaps (a dash or a dot drawn small, or a logo drawn by the caller)."""
    g = _glyphs(font_path)
    scale = cap_px / g.cap
    band_h = max(4, int(round((g.band[1] - g.band[0]) * scale)))
    pieces = []
    gaps = []
    for ch in text:
        if ch in " -.":
            gap_w = int(round(cap_px * rng.uniform(0.25, 0.9)))
            piece = np.zeros((band_h, max(1, gap_w)), np.float32)
            if ch == "-" and rng.random() < 0.7:
                y = band_h // 2
                t = max(1, int(cap_px * 0.1))
                piece[y - t // 2: y - t // 2 + t, gap_w // 5: gap_w - gap_w // 5] = 1.0
            elif ch == "." and rng.random() < 0.7:
                r = max(1, int(cap_px * 0.07))
                cv2.circle(piece, (gap_w // 2, band_h // 2), r, 1.0, -1)
            gaps.append(sum(p.shape[1] for p in pieces) + piece.shape[1] / 2)
            pieces.append(piece)
            continue
        m = g.mask(ch, stroke)
        w = max(2, int(round(m.shape[1] * scale * squeeze)))
        if special_ones and ch in "1I" and rng.random() < 0.6:
            char_w = cap_px * (0.55 if ch == "I" else 0.3) * squeeze
            core = _special_mask(ch, int(round(cap_px * 1.16)), char_w).astype(np.float32) / 255
            piece = np.zeros((band_h, core.shape[1]), np.float32)
            y0 = max(0, (band_h - core.shape[0]) // 2)
            hh = min(core.shape[0], band_h - y0)
            piece[y0: y0 + hh] = core[:hh]
        else:
            piece = cv2.resize(m, (w, band_h), interpolation=cv2.INTER_AREA).astype(np.float32) / 255
        pieces.append(piece)
        pad = int(round(cap_px * spacing))
        if pad > 0:
            pieces.append(np.zeros((band_h, pad), np.float32))
        elif pad < 0 and pieces[-1].shape[1] > -pad + 2:
            pieces[-1] = pieces[-1][:, : pieces[-1].shape[1] + pad]
    line = np.concatenate(pieces, axis=1)
    return line, gaps


_FONT_CACHE = {}


def _font(path, size):
    key = (path, size)
    if key not in _FONT_CACHE:
        _FONT_CACHE[key] = ImageFont.truetype(path, size)
    return _FONT_CACHE[key]


def _text_mask(rng, text, font_path, size_px):
    """Free text (state name, slogan, sticker) as a float mask, drawn by PIL directly (sizes
    rounded to even pixels so that the loaded fonts are few and kept)."""
    font = _font(font_path, max(6, 2 * int(size_px / 2)))
    box = font.getbbox(text)
    w, h = max(1, box[2] - box[0] + 2), max(1, box[3] - box[1] + 2)
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).text((-box[0] + 1, -box[1] + 1), text, fill=255, font=font)
    return np.asarray(img).astype(np.float32) / 255


def _paste(canvas, mask, x, y, value, alpha=1.0):
    """Blend value into canvas where mask is set, clipped to the canvas."""
    h, w = mask.shape
    x, y = int(round(x)), int(round(y))
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(canvas.shape[1], x + w), min(canvas.shape[0], y + h)
    if x1 <= x0 or y1 <= y0:
        return
    m = mask[y0 - y: y1 - y, x0 - x: x1 - x] * alpha
    region = canvas[y0:y1, x0:x1]
    region *= 1.0 - m
    region += m * value


def _background(rng, w, h, base):
    bg = np.full((h, w), base, np.float32)
    if rng.random() < 0.6:
        ramp = np.linspace(-1, 1, h)[:, None] * rng.uniform(-40, 40)
        ramp = ramp + np.linspace(-1, 1, w)[None, :] * rng.uniform(-25, 25)
        bg += ramp
    if rng.random() < 0.5:
        # Low-contrast artwork: mountains, waves, a rainbow, a sun.
        for _ in range(int(rng.integers(1, 5))):
            shade = rng.uniform(-60, 60)
            layer = np.zeros((h, w), np.float32)
            kind = rng.random()
            if kind < 0.4:
                pts = [(0, h)]
                for x in np.linspace(0, w, int(rng.integers(3, 9))):
                    pts.append((int(x), int(h * rng.uniform(0.3, 0.95))))
                pts.append((w, h))
                cv2.fillPoly(layer, [np.int32(pts)], 1.0)
            elif kind < 0.7:
                c = (int(rng.uniform(0, w)), int(rng.uniform(0, h)))
                r = int(rng.uniform(0.1, 0.8) * h)
                cv2.circle(layer, c, r, 1.0, int(rng.integers(-1, 8)) or -1)
            else:
                y = rng.uniform(0.2, 0.9) * h
                amp = rng.uniform(0.02, 0.15) * h
                xs = np.arange(w)
                ys = y + amp * np.sin(xs / w * rng.uniform(2, 12) + rng.uniform(0, 6))
                rows = np.arange(h)[:, None]
                layer[(rows >= ys[None, :]) & (rows < ys[None, :] + rng.uniform(2, 10))] = 1.0
            layer = cv2.GaussianBlur(layer, (0, 0), rng.uniform(0.5, 3.0))
            bg += layer * shade
    return bg


# Emblems beside or between the groups (DejaVu Sans draws them all): wheelchair, stars, hearts,
# flowers, a plane, an anchor... Plates carry such logos at the registration's height, and readers
# trained without them read them as a letter.
SYMBOLS = "★☆♥♦♣♠☀☁☂☎☘☮☯♞♜⚓⚑✈✿❀❄✪✚✱⚘♿⚕⚜☺☻♔♕♖♗♘♚♛✦✧✩✯✵❖❂⚙⚛⚡☢☠♫♪✉✔⌂"
SYMBOL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def _side_mark(rng, height, plate_fonts, font, ink):
    """A mark drawn beside the registration that is not part of it: a code of two stacked
    letters in the registration's own face and ink (US plates' county and class codes, as tall
    as the registration), an emblem, a state's outline, a seal, or a word or two in small
    letters. Returns the mask and its ink."""
    kind = rng.random()
    if kind < 0.35:
        letters = [_random_char(rng, LETTERS + DIGITS) for _ in range(2)]
        size = height * rng.uniform(0.4, 0.55)
        face = font if rng.random() < 0.7 else _pick(rng, plate_fonts)
        parts = [_text_mask(rng, c, face, size) for c in letters]
        w = max(p.shape[1] for p in parts)
        gap = int(size * rng.uniform(0.02, 0.2))
        m = np.concatenate([np.pad(p, ((0, gap), ((w - p.shape[1]) // 2, w - p.shape[1] - (w - p.shape[1]) // 2)))
                            for p in parts], 0)
        return m, (ink if rng.random() < 0.8 else rng.uniform(0, 255))
    value = ink if rng.random() < 0.5 else rng.uniform(0, 255)
    if kind < 0.6:
        m = _text_mask(rng, _pick(rng, SYMBOLS), SYMBOL_FONT, height * 1.1)
    elif kind < 0.72:
        n = int(rng.integers(6, 13))
        angles = np.sort(rng.uniform(0, 2 * np.pi, n))
        radii = rng.uniform(0.6, 1.0, n) * height / 2
        w = int(height * rng.uniform(0.6, 1.2))
        pts = np.stack([w / 2 + np.cos(angles) * radii * w / height, height / 2 + np.sin(angles) * radii], 1)
        m = np.zeros((int(height), max(2, w)), np.float32)
        if rng.random() < 0.6:
            cv2.fillPoly(m, [np.int32(pts)], 1.0)
        else:
            cv2.polylines(m, [np.int32(pts)], True, 1.0, max(1, int(height * 0.06)))
    elif kind < 0.82:
        r = int(height * rng.uniform(0.35, 0.5))
        m = np.zeros((2 * r + 2, 2 * r + 2), np.float32)
        cv2.circle(m, (r + 1, r + 1), r, 1.0, max(1, r // 6))
        cv2.circle(m, (r + 1, r + 1), int(r * rng.uniform(0.2, 0.6)), 1.0, -1)
    else:
        # One or two short words ("FIRE / FIGHTER", "PC", a month) in small letters.
        size = height * rng.uniform(0.22, 0.4)
        words = [_pick(rng, WORDS).split(" ")[0].upper()[: int(rng.integers(2, 8))]
                 for _ in range(int(rng.integers(1, 3)))]
        parts = [_text_mask(rng, w, _pick(rng, plate_fonts), size) for w in words]
        w = max(p.shape[1] for p in parts)
        m = np.concatenate([np.pad(p, ((0, 1), (0, w - p.shape[1]))) for p in parts], 0)
    return m, value


def _plate_kind(rng):
    r = rng.random()
    if r < 0.42:
        return "us"
    if r < 0.66:
        return "eu"
    if r < 0.74:
        return "br_old"
    if r < 0.82:
        return "mercosur"
    return "general"


def _pick(rng, items):
    return items[int(rng.integers(len(items)))]


def render_plate(rng, plate_fonts, text_fonts):
    """One plate picture (float gray, the plate filling it), its registration, the box of its
    character row (x0, y0, x1, y1) and the height of its characters in pixels."""
    kind = _plate_kind(rng)
    text = _random_text(rng, kind)
    aspect = {"us": rng.uniform(1.75, 2.2), "eu": rng.uniform(3.6, 5.0),
              "br_old": rng.uniform(2.8, 3.3), "mercosur": rng.uniform(2.8, 3.3),
              "general": rng.uniform(1.6, 5.0)}[kind]
    ph = int(rng.integers(80, 128))
    pw = int(ph * aspect)
    dark_text = rng.random() < 0.78
    if dark_text:
        base = rng.uniform(140, 255)
        ink = rng.uniform(0, base - 80)
    else:
        base = rng.uniform(0, 115)
        ink = rng.uniform(base + 80, 255)
    plate = _background(rng, pw, ph, base)

    cap_frac = {"us": rng.uniform(0.38, 0.6), "eu": rng.uniform(0.55, 0.78),
                "br_old": rng.uniform(0.4, 0.55), "mercosur": rng.uniform(0.42, 0.56),
                "general": rng.uniform(0.35, 0.8)}[kind]
    cap = ph * cap_frac
    font = _pick(rng, plate_fonts)
    stroke = int(rng.choice([0, 0, 0, 1, 1, 2]))
    spacing = rng.uniform(-0.02, 0.25)
    line, gaps = _line(rng, text, font, cap, 1.0, spacing, stroke, kind in ("us", "general"))
    left_strip = 0
    if kind in ("eu", "mercosur") and rng.random() < 0.8:
        left_strip = int(ph * rng.uniform(0.28, 0.42)) if kind == "eu" else 0
    usable = pw - left_strip - 2 * max(4, int(pw * 0.04))
    mark = None
    if rng.random() < VARIETY["mark"].get(kind, VARIETY["mark_other"]):
        mark, mark_value = _side_mark(rng, cap * rng.uniform(0.85, 1.2), plate_fonts, font, ink)
        mark_gap = cap * rng.uniform(*VARIETY["mark_gap"])
        usable -= mark.shape[1] + mark_gap
    target_w = max(usable, pw * 0.3) * rng.uniform(0.6, 0.97)
    squeeze = np.clip(target_w / line.shape[1], 0.45, 1.5)
    line = cv2.resize(line, (max(4, int(line.shape[1] * squeeze)), line.shape[0]),
                      interpolation=cv2.INTER_AREA)
    lw, lh = line.shape[1], line.shape[0]
    x = left_strip + (pw - left_strip - lw) / 2 + rng.uniform(-0.05, 0.05) * pw
    on_left = rng.random() < 0.6
    room = mark.shape[1] + mark_gap if mark is not None else 0.0
    if mark is not None:
        x = x + room / 2 if on_left else x - room / 2
    # The registration stays whole on the plate (it is the label), the mark beside it.
    lo_x = left_strip + 2 + (room if on_left else 0)
    hi_x = pw - 2 - lw - (0 if on_left else room)
    if hi_x < lo_x and mark is not None:
        mark, room = None, 0.0
        lo_x, hi_x = left_strip + 2, pw - 2 - lw
    if hi_x < lo_x:
        line = cv2.resize(line, (max(4, pw - 4 - left_strip), lh), interpolation=cv2.INTER_AREA)
        squeeze *= line.shape[1] / lw
        lw = line.shape[1]
        lo_x = hi_x = left_strip + 2
    x = float(np.clip(x, lo_x, hi_x))
    mark_at = (x - room if on_left else x + lw + mark_gap) if mark is not None else None
    centre = {"us": rng.uniform(0.48, 0.62), "br_old": rng.uniform(0.55, 0.68),
              "mercosur": rng.uniform(0.58, 0.68)}.get(kind, rng.uniform(0.42, 0.58))
    y = centre * ph - lh / 2

    # The EU strip (blue, so darker than a white plate in gray) with its stars and country code.
    if left_strip:
        strip_value = base * rng.uniform(0.25, 0.6)
        plate[:, :left_strip] = strip_value
        if rng.random() < 0.8:
            code = "".join(_random_char(rng, LETTERS) for _ in range(int(rng.integers(1, 4))))
            m = _text_mask(rng, code, _pick(rng, plate_fonts), ph * 0.22)
            if m.shape[1] > left_strip:
                m = cv2.resize(m, (left_strip - 2, m.shape[0]))
            _paste(plate, m, (left_strip - m.shape[1]) / 2, ph * 0.62, rng.uniform(200, 255))
        if rng.random() < 0.7:
            for k in range(12):
                a = 2 * np.pi * k / 12
                cv2.circle(plate, (int(left_strip / 2 + np.cos(a) * left_strip * 0.28),
                                   int(ph * 0.3 + np.sin(a) * left_strip * 0.28)),
                           max(1, ph // 50), float(rng.uniform(150, 255)), -1)
    if kind == "mercosur":
        band = int(ph * rng.uniform(0.18, 0.26))
        plate[:band] = base * rng.uniform(0.2, 0.5)
        m = _text_mask(rng, _pick(rng, ["BRASIL", "MERCOSUL", "ARGENTINA", "URUGUAY"]),
                       _pick(rng, plate_fonts), band * 0.75)
        _paste(plate, m, (pw - m.shape[1]) / 2, band * 0.1, rng.uniform(200, 255))

    # Text above and below the registration, smaller than it.
    text_value = ink if rng.random() < 0.6 else rng.uniform(0, 255)
    if kind in ("us", "br_old", "general") and rng.random() < 0.8:
        word = _pick(rng, WORDS)
        if kind == "br_old":
            word = _pick(rng, ["SP", "RJ", "MG", "PR"]) + " - " + _pick(rng, WORDS).upper()
        size = ph * rng.uniform(0.12, 0.26)
        m = _text_mask(rng, word, _pick(rng, text_fonts), size)
        if m.shape[1] > pw * 0.95:
            m = cv2.resize(m, (int(pw * 0.95), m.shape[0]), interpolation=cv2.INTER_AREA)
        top = y - m.shape[0] - rng.uniform(0.0, 0.12) * ph
        _paste(plate, m, (pw - m.shape[1]) / 2 + rng.uniform(-0.1, 0.1) * pw, max(0, top), text_value)
    if kind in ("us", "general", "eu") and rng.random() < (0.6 if kind == "us" else 0.15):
        word = _pick(rng, WORDS)
        size = ph * rng.uniform(0.09, 0.2)
        m = _text_mask(rng, word, _pick(rng, text_fonts), size)
        if m.shape[1] > pw * 0.9:
            m = cv2.resize(m, (int(pw * 0.9), m.shape[0]), interpolation=cv2.INTER_AREA)
        below = y + lh + rng.uniform(0.0, 0.1) * ph
        _paste(plate, m, (pw - m.shape[1]) / 2 + rng.uniform(-0.1, 0.1) * pw, below,
               ink if rng.random() < 0.5 else rng.uniform(0, 255))

    # A logo in a gap between groups (a state shape, a flag, a heart, a star).
    if gaps and kind in ("us", "general", "eu") and rng.random() < 0.25:
        gx = x + _pick(rng, gaps) * squeeze
        r = int(cap * rng.uniform(0.15, 0.3))
        value = rng.uniform(0, 255)
        if rng.random() < 0.5:
            cv2.circle(plate, (int(gx), int(y + lh / 2)), r, float(value), -1)
        else:
            pts = rng.uniform(-r, r, size=(6, 2)) + np.float32([gx, y + lh / 2])
            cv2.fillPoly(plate, [np.int32(pts)], float(value))

    if mark is not None:
        _paste(plate, mark, mark_at, y + lh / 2 - mark.shape[0] / 2 + rng.uniform(-0.1, 0.1) * cap,
               mark_value)
    _paste(plate, line, x, y, ink)
    if rng.random() < 0.15:
        # Embossed characters: a shadow beside each stroke.
        shadow = np.roll(np.roll(line, 1, axis=0), 1, axis=1)
        _paste(plate, shadow * 0.5, x, y, base * 0.6)
        _paste(plate, line, x, y, ink)

    # Registration stickers and month tags in the corners.
    for _ in range(int(rng.choice([0, 0, 1, 1, 2, 3])) if kind in ("us", "general") else
                   int(rng.choice([0, 0, 0, 1]))):
        sw, sh = int(ph * rng.uniform(0.15, 0.35)), int(ph * rng.uniform(0.12, 0.25))
        corner_x = _pick(rng, [int(pw * 0.02), pw - sw - int(pw * 0.02)])
        corner_y = _pick(rng, [int(ph * 0.03), ph - sh - int(ph * 0.03)])
        if (corner_x < x + lw and corner_x + sw > x and corner_y < y + lh and corner_y + sh > y
                and not (corner_y + sh <= y + lh * 0.18 or corner_y >= y + lh * 0.82)):
            continue  # a sticker would hide a character: a plate does not carry it there
        value = rng.uniform(0, 255)
        cv2.rectangle(plate, (corner_x, corner_y), (corner_x + sw, corner_y + sh), float(value), -1)
        label = _pick(rng, ["FEB", "MAR", "DEC", "JUN", "SEP"] + [str(int(rng.integers(0, 99)))])
        m = _text_mask(rng, label, _pick(rng, plate_fonts), sh * 0.7)
        if m.shape[1] > sw:
            m = cv2.resize(m, (sw, m.shape[0]), interpolation=cv2.INTER_AREA)
        _paste(plate, m, corner_x + (sw - m.shape[1]) / 2, corner_y + (sh - m.shape[0]) / 2,
               255 - value if abs(255 - 2 * value) > 60 else (0 if value > 127 else 255))
    if rng.random() < 0.3:
        for sx in (pw * 0.2, pw * 0.8):
            for sy in _pick(rng, [(ph * 0.1,), (ph * 0.1, ph * 0.9), (ph * 0.5,)]):
                cv2.circle(plate, (int(sx), int(sy)), max(2, ph // 30), float(rng.uniform(0, 255)), -1)
    if rng.random() < 0.55:
        t = max(1, int(ph * rng.uniform(0.01, 0.05)))
        cv2.rectangle(plate, (t // 2, t // 2), (pw - 1 - t // 2, ph - 1 - t // 2),
                      float(ink if rng.random() < 0.7 else rng.uniform(0, 255)), t)

    row = (x, y + (lh - cap * 1.16) / 2 + 0, x + lw, y + (lh + cap * 1.16) / 2)
    return plate, "".join(c for c in text if c.isalnum()), row, cap


def _surround(rng, plate, text_fonts):
    """The plate on a car: a frame (sometimes with dealer text), bumper edges, noise."""
    ph, pw = plate.shape
    mx, my = int(pw * 0.32), int(ph * 0.55)
    h, w = ph + 2 * my, pw + 2 * mx
    scene = _background(rng, w, h, rng.uniform(0, 255))
    if rng.random() < 0.5:
        for _ in range(int(rng.integers(1, 4))):
            yy = int(rng.uniform(0, h))
            cv2.line(scene, (0, yy), (w, yy + int(rng.uniform(-20, 20))), float(rng.uniform(0, 255)),
                     int(rng.integers(1, 8)))
    if rng.random() < 0.45:
        # A plate holder around the plate, its lower band often carrying a dealer's name.
        t = int(ph * rng.uniform(0.05, 0.2))
        value = rng.uniform(0, 255)
        cv2.rectangle(scene, (mx - t, my - t), (mx + pw + t, my + ph + int(t * rng.uniform(1, 2.5))),
                      float(value), -1)
        if rng.random() < 0.5:
            m = _text_mask(rng, _pick(rng, WORDS).upper(), _pick(rng, text_fonts), t * 0.9)
            if m.shape[1] > pw:
                m = cv2.resize(m, (pw, m.shape[0]), interpolation=cv2.INTER_AREA)
            _paste(scene, m, mx + (pw - m.shape[1]) / 2, my + ph + t * 0.1,
                   255 - value if abs(255 - 2 * value) > 60 else 255.0)
    scene[my: my + ph, mx: mx + pw] = plate
    return scene, mx, my


def sample(seed, plate_fonts, text_fonts):
    """One synthetic sample: (8-bit 32 x 128 resized crop, registration)."""
    rng = np.random.default_rng(seed)
    plate, text, row, cap = render_plate(rng, plate_fonts, text_fonts)
    scene, ox, oy = _surround(rng, plate, text_fonts)
    ph, pw = plate.shape
    mode = rng.random()
    if mode < CROPS["row"]:
        # Tight on the character row, as a character-row localizer's box would be.
        x0, y0, x1, y1 = row
        x0 -= cap * rng.uniform(0.0, CROPS["row_margin"])
        x1 += cap * rng.uniform(0.0, CROPS["row_margin"])
        y0 -= cap * rng.uniform(0.0, 0.5)
        y1 += cap * rng.uniform(0.0, 0.5)
        x0, x1, y0, y1 = x0 + ox, x1 + ox, y0 + oy, y1 + oy
    elif mode < CROPS["row"] + (1.0 - CROPS["row"]) * 0.625:   # the rest five to three
        x0 = ox + pw * rng.uniform(-0.03, 0.05)
        x1 = ox + pw * (1 - rng.uniform(-0.03, 0.05))
        y0 = oy + ph * rng.uniform(-0.04, 0.06)
        y1 = oy + ph * (1 - rng.uniform(-0.04, 0.06))
    else:
        x0 = ox - pw * rng.uniform(0.0, 0.25)
        x1 = ox + pw * (1 + rng.uniform(0.0, 0.25))
        y0 = oy - ph * rng.uniform(0.0, 0.45)
        y1 = oy + ph * (1 + rng.uniform(0.0, 0.45))
    # Never cut into the registration itself.
    x0 = min(x0, ox + row[0] - 1)
    x1 = max(x1, ox + row[2] + 1)
    quad = degrade.jitter_quad(rng, x0, y0, x1, y1, rotation_deg=5.0, shear=0.12, corner=0.03)
    char_px = float(np.exp(rng.uniform(np.log(9), np.log(40))))
    scale = char_px / cap
    out_h = max(8, int(round((y1 - y0) * scale)))
    out_w = max(8, int(round((x1 - x0) * scale * rng.uniform(0.85, 1.2))))
    scene8 = np.clip(scene + 0.5, 0, 255).astype(np.uint8)
    crop = degrade.warp_quad(scene8, quad, out_w, out_h)
    crop = degrade.camera_effects(rng, crop, char_px)
    if rng.random() < 0.05:
        crop = 255 - crop
    return preprocess.resize_crop(crop), text
