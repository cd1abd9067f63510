"""The Debian fonts the synthetic plates are drawn with (packages fonts-dejavu-core,
fonts-dejavu-extra, fonts-liberation, fonts-roboto-unhinted, fonts-freefont-ttf, fonts-urw-base35,
fonts-opendin; scripts/install-deps.sh installs them with the training set).

Plate characters are drawn in sans, condensed, monospaced and DIN-like faces, the kinds plates
use; the text around a plate (state names, slogans, dealer frames) also in serif, italic and
script faces, so that the model learns to leave those out."""

import os

_ROOT = "/usr/share/fonts"

PLATE_FONTS = [
    "truetype/dejavu/DejaVuSans.ttf",
    "truetype/dejavu/DejaVuSans-Bold.ttf",
    "truetype/dejavu/DejaVuSansCondensed.ttf",
    "truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "truetype/dejavu/DejaVuSansMono.ttf",
    "truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "truetype/liberation/LiberationSans-Regular.ttf",
    "truetype/liberation/LiberationSans-Bold.ttf",
    "truetype/liberation/LiberationSansNarrow-Regular.ttf",
    "truetype/liberation/LiberationSansNarrow-Bold.ttf",
    "truetype/liberation/LiberationMono-Regular.ttf",
    "truetype/liberation/LiberationMono-Bold.ttf",
    "truetype/roboto/unhinted/RobotoCondensed-Regular.ttf",
    "truetype/roboto/unhinted/RobotoCondensed-Medium.ttf",
    "truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "truetype/roboto/unhinted/RobotoCondensed-Light.ttf",
    "truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
    "truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
    "truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
    "truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf",
    "truetype/freefont/FreeSans.ttf",
    "truetype/freefont/FreeSansBold.ttf",
    "truetype/freefont/FreeMonoBold.ttf",
    "opentype/urw-base35/NimbusSans-Regular.otf",
    "opentype/urw-base35/NimbusSans-Bold.otf",
    "opentype/urw-base35/NimbusSansNarrow-Regular.otf",
    "opentype/urw-base35/NimbusSansNarrow-Bold.otf",
    "opentype/urw-base35/NimbusMonoPS-Bold.otf",
    "opentype/urw-base35/URWGothic-Book.otf",
    "opentype/urw-base35/URWGothic-Demi.otf",
    "truetype/opendin/OSP-DIN.ttf",
    # A few serif faces: some plates (and many US ones' I) have serifs.
    "truetype/dejavu/DejaVuSerifCondensed-Bold.ttf",
    "opentype/urw-base35/NimbusRoman-Bold.otf",
]

TEXT_FONTS = PLATE_FONTS + [
    "truetype/dejavu/DejaVuSerif.ttf",
    "truetype/dejavu/DejaVuSerif-Italic.ttf",
    "truetype/dejavu/DejaVuSans-Oblique.ttf",
    "truetype/liberation/LiberationSerif-Bold.ttf",
    "truetype/liberation/LiberationSerif-Italic.ttf",
    "truetype/freefont/FreeSerif.ttf",
    "truetype/freefont/FreeSerifBoldItalic.ttf",
    "opentype/urw-base35/Z003-MediumItalic.otf",
    "opentype/urw-base35/C059-Italic.otf",
    "opentype/urw-base35/C059-Bold.otf",
    "opentype/urw-base35/P052-BoldItalic.otf",
    "opentype/urw-base35/URWBookman-Demi.otf",
    "opentype/urw-base35/NimbusRoman-Italic.otf",
]


def available(relative_paths):
    """The absolute paths of the listed fonts that are installed; an error naming the packages
    when none is."""
    paths = [os.path.join(_ROOT, p) for p in relative_paths]
    found = [p for p in paths if os.path.exists(p)]
    if not found:
        raise RuntimeError(
            "no plate font found under /usr/share/fonts: install fonts-dejavu-core "
            "fonts-dejavu-extra fonts-liberation fonts-roboto-unhinted fonts-freefont-ttf "
            "fonts-urw-base35 fonts-opendin (scripts/install-deps.sh training)")
    return found
