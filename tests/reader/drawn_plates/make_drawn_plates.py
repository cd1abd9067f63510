#!/usr/bin/python3
"""Draws the reader test's plates: a few registrations in two Debian fonts (fonts-dejavu-core,
fonts-liberation), dark on light and light on dark, each turned a little. The pictures are
committed beside this script; run it again (with /usr/bin/python3 and python3-pil) to remake them.
A picture's name is TEXT_FONT_POLARITY_ANGLE.png; its whole area is the plate."""
import os

from PIL import Image, ImageDraw, ImageFont

TEXTS = ["ABC1234", "7KXW392", "GM05TEH"]
FONTS = {
    "dejavu": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "liberation": "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
}
POLARITIES = {"dark": (30, 225), "light": (235, 40)}  # (ink, plate)
ANGLES = {"dark": 2, "light": -2}  # degrees, counter-clockwise
CHARACTER_HEIGHT = 40
MARGIN_X, MARGIN_Y = 16, 12


def draw(text, font_path, ink, plate, angle):
    font = ImageFont.truetype(font_path, CHARACTER_HEIGHT)
    left, top, right, bottom = font.getbbox(text)
    width, height = right - left + 2 * MARGIN_X, bottom - top + 2 * MARGIN_Y
    picture = Image.new("L", (width, height), plate)
    ImageDraw.Draw(picture).text((MARGIN_X - left, MARGIN_Y - top), text, font=font, fill=ink)
    # A thin border, as plates have, then the turn (the corners filled with the plate's colour).
    ImageDraw.Draw(picture).rectangle((2, 2, width - 3, height - 3), outline=ink, width=2)
    return picture.rotate(angle, resample=Image.BICUBIC, expand=False, fillcolor=plate)


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for text in TEXTS:
        for font_name, font_path in FONTS.items():
            for polarity, (ink, plate) in POLARITIES.items():
                angle = ANGLES[polarity]
                name = f"{text}_{font_name}_{polarity}_{angle:+d}.png"
                draw(text, font_path, ink, plate, angle).save(os.path.join(folder, name),
                                                              optimize=True)


if __name__ == "__main__":
    main()
