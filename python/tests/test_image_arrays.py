"""Every layout of the same pixels gives the same plates; every bad image is refused clearly."""

import cv2
import numpy as np
import pytest

import plate_localizer as pl


@pytest.fixture(scope="module")
def bgr(sample):
    return pl.read_image(sample)


def embedded(image, top=7, left=13):
    """The image as a slice of a larger frame: its rows lie apart in memory."""
    frame = np.full((image.shape[0] + 20, image.shape[1] + 40) + image.shape[2:], 90, np.uint8)
    frame[top:top + image.shape[0], left:left + image.shape[1]] = image
    return frame[top:top + image.shape[0], left:left + image.shape[1]]


def every_other_column(image):
    """The image as every other column of a wider array: its pixels lie apart in a row."""
    wide = np.zeros((image.shape[0], 2 * image.shape[1]) + image.shape[2:], np.uint8)
    wide[:, ::2] = image
    return wide[:, ::2]


def rows_upwards(image):
    """The image as a view with a negative row stride."""
    return np.ascontiguousarray(image[::-1])[::-1]


def rows_repeated(image):
    """The first row repeated, every row the same memory (a row stride of 0)."""
    return np.broadcast_to(image[:1], image.shape)


# (name, the image made from the BGR picture, the channels argument): rows anywhere, each row's
# pixels side by side, read where they lie.
LAYOUTS = [
    ("bgr", lambda bgr: bgr, "bgr"),
    ("rgb", lambda bgr: np.ascontiguousarray(bgr[..., ::-1]), "rgb"),
    ("rgb view of the bgr array", lambda bgr: bgr[..., ::-1], "rgb"),
    ("bgra", lambda bgr: cv2.cvtColor(bgr, cv2.COLOR_BGR2BGRA), "bgr"),
    ("rgba with alpha 0", lambda bgr: np.dstack([bgr[..., ::-1], np.zeros(bgr.shape[:2], np.uint8)]), "rgb"),
    ("slice of a larger frame", embedded, "bgr"),
    ("rows upwards", rows_upwards, "bgr"),
    ("rgb view of rows upwards", lambda bgr: rows_upwards(bgr)[..., ::-1], "rgb"),
]
GRAY_LAYOUTS = [
    ("gray", lambda gray: gray),
    ("gray h x w x 1", lambda gray: gray[:, :, np.newaxis]),
    ("gray slice", embedded),
    ("gray rows upwards", rows_upwards),
]
# Layouts whose pixels lie apart within a row: refused, for reading them would mean a copy.
SCATTERED_LAYOUTS = [
    ("every other column", every_other_column, "lie 6 bytes apart within a row, not 3"),
    ("gray every other column", lambda bgr: every_other_column(bgr[..., 1]), "lie 2 bytes apart"),
    ("columns backwards", lambda bgr: bgr[:, ::-1], "lie -3 bytes apart"),
    ("fortran order", np.asfortranarray, "samples lie"),
    ("one channel of three", lambda bgr: bgr[..., 1], "lie 3 bytes apart within a row, not 1"),
    ("bgra backwards", lambda bgr: cv2.cvtColor(bgr, cv2.COLOR_BGR2BGRA)[..., ::-1], "samples lie -1"),
]


@pytest.mark.parametrize("localizer", ["characters", "density"])
@pytest.mark.parametrize("name, layout, channels", LAYOUTS, ids=[c[0] for c in LAYOUTS])
def test_colour_layouts_give_the_same_plates(bgr, localizer, name, layout, channels):
    expected = pl.find_plates(bgr, localizer=localizer)
    assert expected
    assert pl.find_plates(layout(bgr), localizer=localizer, channels=channels) == expected


@pytest.mark.parametrize("name, layout", GRAY_LAYOUTS, ids=[c[0] for c in GRAY_LAYOUTS])
def test_gray_layouts_give_the_plates_of_the_colour_picture(bgr, name, layout):
    # OpenCV's luma is the finder's own, so the gray picture is the one it makes of the colours.
    gray = cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)
    assert pl.find_plates(layout(gray)) == pl.find_plates(bgr)


def test_a_gray_picture_is_a_colour_picture_of_equal_channels_to_the_engine(bgr):
    gray = cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)
    from_gray = pl.localize_density(embedded(gray))
    from_colour = pl.localize_density(np.dstack([gray, gray, gray]))
    assert from_gray.best == from_colour.best and from_gray.second == from_colour.second
    assert np.array_equal(from_gray.result, from_colour.result)


def test_rows_of_one_memory_are_read_as_their_copy(bgr):
    # (A broadcast array; whatever plates a picture of one row repeated holds, its copy holds.)
    for image in (bgr, cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)):
        assert (pl.find_plates(rows_repeated(image)) ==
                pl.find_plates(np.ascontiguousarray(rows_repeated(image))))
        assert (pl.localize_density(rows_repeated(image)).result.tobytes() ==
                pl.localize_density(np.ascontiguousarray(rows_repeated(image))).result.tobytes())


@pytest.mark.parametrize("call", [
    lambda image: pl.find_plates(image),
    lambda image: pl.find_plates(image, localizer="density"),
    lambda image: pl.localize_density(image),
], ids=["find_plates", "find_plates density", "localize_density"])
@pytest.mark.parametrize("name, layout, message", SCATTERED_LAYOUTS,
                         ids=[c[0] for c in SCATTERED_LAYOUTS])
def test_pixels_apart_within_a_row_are_refused_with_the_way_to_a_copy(bgr, call, name, layout,
                                                                       message):
    image = layout(bgr)
    with pytest.raises(ValueError) as raised:
        call(image)
    assert "not side by side in its rows" in str(raised.value)
    assert message in str(raised.value)
    assert f"strides {image.strides}" in str(raised.value)
    assert "numpy.ascontiguousarray(image)" in str(raised.value)
    call(np.ascontiguousarray(image))  # the copy it names is read


def test_read_image_gives_bgr_as_opencv_reads_it(sample):
    assert np.array_equal(pl.read_image(sample), cv2.imread(str(sample)))
    assert np.array_equal(pl.read_image(sample, channels="rgb"), cv2.imread(str(sample))[..., ::-1])


def test_read_image_gray_gives_the_levels_the_finder_reads(sample, tmp_path):
    # A PNG's colours by OpenCV's luma; a JPEG's own Y as libjpeg decodes it gray, which is what
    # cv2.imread(..., IMREAD_GRAYSCALE) gives too, not the luma of its decoded colours.
    gray = pl.read_image(sample, gray=True)
    assert gray.shape == (288, 384) and gray.dtype == np.uint8 and gray.flags.c_contiguous
    assert np.array_equal(gray, cv2.cvtColor(cv2.imread(str(sample)), cv2.COLOR_BGR2GRAY))
    jpeg = tmp_path / "sample.jpg"
    cv2.imwrite(str(jpeg), cv2.imread(str(sample)))
    y = pl.read_image(jpeg, gray=True)
    assert np.array_equal(y, cv2.imread(str(jpeg), cv2.IMREAD_GRAYSCALE))
    assert not np.array_equal(y, cv2.cvtColor(pl.read_image(jpeg), cv2.COLOR_BGR2GRAY))


def test_a_picture_of_another_size_is_fitted_to_the_frame_like_a_file(bgr, run_cli, tmp_path):
    larger = cv2.resize(bgr, (1001, 603), interpolation=cv2.INTER_LINEAR)
    path = tmp_path / "larger.png"
    cv2.imwrite(str(path), larger)
    line, = run_cli("--localizer=density", path)
    result = pl.localize_density(larger)
    assert [list(result.best), list(result.second)] == [line["best"], line["second"]]
    assert [list(w) for w in result.image_windows] == line["image_windows"]


def _huge_without_memory():
    # 70,000 rows of 10 pixels, every row the same memory: over the side limit, costs nothing.
    return np.broadcast_to(np.zeros((1, 10), np.uint8), (70000, 10))


BAD_IMAGES = [
    ("list", lambda: [[0, 1], [2, 3]], TypeError, "NumPy array"),
    ("float", lambda: np.zeros((20, 30, 3), np.float32), TypeError, "uint8, not float32"),
    ("int8", lambda: np.zeros((20, 30), np.int8), TypeError, "uint8, not int8"),
    ("uint16", lambda: np.zeros((20, 30), np.uint16), TypeError, "uint8, not uint16"),
    ("1-D", lambda: np.zeros(30, np.uint8), ValueError, "1-D array of shape (30,)"),
    ("4-D", lambda: np.zeros((2, 20, 30, 3), np.uint8), ValueError, "4-D array"),
    ("5 channels", lambda: np.zeros((20, 30, 5), np.uint8), ValueError, "1, 3 or 4 channels, not 5"),
    ("2 channels", lambda: np.zeros((20, 30, 2), np.uint8), ValueError, "not 2"),
    ("no rows", lambda: np.zeros((0, 30, 3), np.uint8), ValueError, "empty (shape (0, 30, 3))"),
    ("no columns", lambda: np.zeros((20, 0), np.uint8), ValueError, "empty"),
    ("too large", _huge_without_memory, ValueError, "image too large (10 x 70000)"),
]


@pytest.mark.parametrize("call", [
    lambda image: pl.find_plates(image),
    lambda image: pl.find_plates(image, localizer="density"),
    lambda image: pl.localize_density(image),
    lambda image: pl.Localizer().find_plates(image),
], ids=["find_plates", "find_plates density", "localize_density", "Localizer.find_plates"])
@pytest.mark.parametrize("name, make, error, message", BAD_IMAGES, ids=[c[0] for c in BAD_IMAGES])
def test_bad_images_raise_a_clear_error(call, name, make, error, message):
    with pytest.raises(error) as raised:
        call(make())
    assert message in str(raised.value)


BAD_ARGUMENTS = [
    (lambda image: pl.find_plates(image, channels="hsv"), ValueError, "channels is 'bgr' or 'rgb', not 'hsv'"),
    (lambda image: pl.find_plates(image, localizer="finder"), ValueError, "localizer is density or characters, not 'finder'"),
    (lambda image: pl.find_plates(image, max_plates=0), ValueError, "max_plates must be from 1 to 100, not 0"),
    (lambda image: pl.find_plates(image, max_plates=101), ValueError, "from 1 to 100, not 101"),
    (lambda image: pl.localize_density(image, edge=1), TypeError, "unexpected keyword argument 'edge'"),
    (lambda image: pl.localize_density(image, chain_min=True), TypeError, "chain_min must be a text or a number, not bool"),
    (lambda image: pl.localize_density(image, gain_peak=None), TypeError, "not NoneType"),
    (lambda image: pl.read_image(42), TypeError, ""),
]


@pytest.mark.parametrize("call, error, message", BAD_ARGUMENTS)
def test_bad_arguments_raise_a_clear_error(bgr, call, error, message):
    with pytest.raises(error) as raised:
        call(bgr)
    assert message in str(raised.value)


def test_max_plates_bounds_the_list(bgr):
    assert len(pl.find_plates(bgr, max_plates=1)) == 1
    assert pl.find_plates(bgr, max_plates=1) == pl.find_plates(bgr)[:1]
    assert len(pl.find_plates(bgr, localizer="density", max_plates=100)) == 2


def test_plate_fields(bgr):
    plate = pl.find_plates(bgr)[0]
    x0, y0, x1, y1 = plate.box
    assert 0 <= x0 < x1 <= bgr.shape[1] and 0 <= y0 < y1 <= bgr.shape[0]
    assert isinstance(plate.score, float) and isinstance(plate.confidence, float)
    assert isinstance(plate.text, str) and isinstance(plate.text_confidence, float)
    assert plate.alternatives[0] == (plate.text, plate.text_confidence)
    assert plate.region_format is None  # no region asked for
    assert repr(plate).startswith(f"Plate(box=({x0}, {y0}, {x1}, {y1}), score=")
    assert f"text={plate.text!r}" in repr(plate)
    unread = pl.find_plates(bgr, read=False)[0]
    assert unread.box == plate.box and unread.score == plate.score
    assert unread.confidence == plate.confidence
    assert (unread.text, unread.text_confidence, unread.alternatives) == (None, None, None)
    assert unread != plate


@pytest.mark.parametrize("localizer", ["characters", "density"])
def test_confidence_is_calibrated_from_the_score_alone(bgr, localizer):
    # Plates of many pictures: in 0..1, one confidence per score, never lower for a higher score.
    pictures = [bgr, bgr[30:250, 20:360], cv2.resize(bgr, (700, 520)), cv2.resize(bgr, (200, 150)),
                cv2.GaussianBlur(bgr, (5, 5), 2), 255 - bgr]
    plates = [p for image in pictures
              for p in pl.find_plates(image, max_plates=10, localizer=localizer, read=False)]
    assert len({p.score for p in plates}) >= 6
    by_score = sorted((p.score, p.confidence) for p in plates)
    assert all(0.0 <= c <= 1.0 for _, c in by_score)
    assert all(c1 <= c2 for (_, c1), (_, c2) in zip(by_score, by_score[1:]))
    assert by_score[0][1] < by_score[-1][1]


def test_the_two_localizers_have_their_own_calibration(bgr):
    # The sample's plate: the finder's row scores about 4 log-odds, the engine's block 17 edges.
    # One monotone table for both would trust the higher score more; the engine's own table
    # trusts its 17 edges far less than the finder's trusts its row.
    characters = pl.find_plates(bgr, read=False)[0]
    density = pl.find_plates(bgr, localizer="density", read=False)[0]
    assert characters.score < density.score
    assert characters.confidence > 0.5 > density.confidence


def test_every_function_has_its_documentation():
    for item in (pl, pl.find_plates, pl.localize_density, pl.read_image, pl.Localizer,
                 pl.Plate.confidence, pl.Plate.text, pl.Plate.alternatives, pl.Plate.region_format,
                 pl.Localizer.find_plates, pl.Localizer.localize_density, pl.Plate,
                 pl.DensityResult):
        assert item.__doc__ and len(item.__doc__) > 40, item
