"""The module gives what plate-localize gives for the same pixels: boxes, scores, candidates,
windows and the result image's bytes."""

import struct

import cv2
import numpy as np
import pytest

import plate_localizer as pl


def score_text(score):
    """A score as the JSON line writes it: six significant digits."""
    return float(f"{score:.6g}")


def plates_as_json(plates):
    return [{"box": list(p.box), "score": score_text(p.score)} for p in plates]


def window_lists(windows):
    return [list(w) if w is not None else None for w in windows]


def bmp_pixels(path):
    """The pixel rows of a 384 x 288 24-bit BMP, top row first, as a 288 x 384 x 3 BGR array."""
    data = path.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    assert (width, height, planes, bits, compression) == (384, 288, 1, 24, 0)
    rows = np.frombuffer(data, np.uint8, count=288 * 384 * 3, offset=offset).reshape(288, 384, 3)
    return rows[::-1]  # stored bottom-up


@pytest.fixture(scope="session")
def pictures(sample, photos_or_none):
    return [sample] + photos_or_none


@pytest.fixture(scope="session")
def photos_or_none(request):
    try:
        return request.getfixturevalue("photos")
    except pytest.skip.Exception:
        return []


@pytest.mark.parametrize("max_plates", [1, 2, 5])
def test_find_plates_on_the_finders_gray_equals_the_character_localizer_of_the_command_line(
        run_cli, pictures, max_plates):
    # Without a result image the command line reads each file gray (a JPEG's own Y) for the
    # finder, which read_image(gray=True) gives; --full-decode: at its own size, large JPEGs too.
    lines = run_cli("--localizer=characters", "--full-decode", f"--plates={max_plates}", *pictures)
    assert len(lines) == len(pictures)
    for picture, line in zip(pictures, lines):
        image = pl.read_image(picture, gray=True)
        assert [image.shape[1], image.shape[0]] == line["size"], picture
        found = pl.find_plates(image, max_plates=max_plates)
        assert plates_as_json(found) == line["plates"], picture


def test_find_plates_on_colours_equals_the_command_line_decoding_colours(run_cli, pictures,
                                                                         tmp_path):
    # A result image makes the command line decode the colours and convert them as a BGR array
    # is converted (OpenCV's luma): the same boxes and scores.
    lines = run_cli("--localizer=characters", "--full-decode", "--plates=5",
                    f"--result={tmp_path}", *pictures)
    for picture, line in zip(pictures, lines):
        found = pl.find_plates(pl.read_image(picture), max_plates=5)
        assert plates_as_json(found) == line["plates"], picture


def test_a_picture_over_twice_the_work_size_is_read_as_the_command_line_reads_it(run_cli, sample,
                                                                               tmp_path):
    # 1701 x 1291: the finder's reader averages the gray rows over 2 x 2 blocks, the last column
    # and row left out; a colour decode is converted at its own size. The two differ here.
    large = cv2.resize(cv2.imread(str(sample)), (1701, 1291), interpolation=cv2.INTER_LINEAR)
    path = tmp_path / "large.png"
    cv2.imwrite(str(path), large)
    gray_line, = run_cli("--localizer=characters", path)
    colour_line, = run_cli("--localizer=characters", f"--result={tmp_path / 'r.bmp'}", path)
    assert gray_line["plates"] != colour_line["plates"]
    gray = pl.read_image(path, gray=True)
    assert np.array_equal(gray, cv2.cvtColor(large, cv2.COLOR_BGR2GRAY))  # a PNG's luma
    assert plates_as_json(pl.find_plates(gray)) == gray_line["plates"]
    assert plates_as_json(pl.find_plates(embedded_rows_upwards(gray))) == gray_line["plates"]
    assert plates_as_json(pl.find_plates(large)) == colour_line["plates"]


def embedded_rows_upwards(image):
    """The image's rows upwards in a slice of a larger array."""
    frame = np.zeros((image.shape[0] + 4, image.shape[1] + 6), np.uint8)
    frame[2:-2, 3:-3] = image[::-1]
    return frame[2:-2, 3:-3][::-1]


def test_density_localizer_of_find_plates_equals_the_command_line(run_cli, pictures):
    lines = run_cli("--full-decode", *pictures)
    for picture, line in zip(pictures, lines):
        found = pl.find_plates(pl.read_image(picture), localizer="density")
        assert plates_as_json(found) == line["plates"], picture


def test_localize_density_equals_the_json_line_and_the_result_bmp(run_cli, pictures, tmp_path):
    lines = run_cli("--full-decode", f"--result={tmp_path}", *pictures)
    for picture, line in zip(pictures, lines):
        assert line["error"] is None
        result = pl.localize_density(pl.read_image(picture))
        assert list(result.size) == line["size"]
        assert list(result.best) == line["best"]
        assert list(result.second) == line["second"]
        assert window_lists(result.frame_windows) == line["frame_windows"]
        assert window_lists(result.image_windows) == line["image_windows"]
        assert plates_as_json(result.plates) == line["plates"]
        assert result.result.shape == (288, 384, 3) and result.result.dtype == np.uint8
        expected = bmp_pixels(tmp_path / (picture.stem + ".bmp"))
        assert result.result.tobytes() == expected.tobytes(), picture


# Each parameter given as a number or a text, against the same text on the command line.
PARAMETER_CASES = [
    ({"edge_scale": 0.8}, ["--edge-scale=0.8"]),
    ({"edge_scale": "1.2"}, ["--edge-scale=1.2"]),
    ({"chain_min": 6, "chain_max": "40"}, ["--chain-min=6", "--chain-max=40"]),
    ({"plate_width": np.int64(60), "plate_height": 16}, ["--plate-width=60", "--plate-height=16"]),
    ({"std_reference": 25.5, "gain_peak": "2"}, ["--std-reference=25.5", "--gain-peak=2"]),
    ({"plate_width": "$40"}, ["--plate-width=$40"]),
]


@pytest.mark.parametrize("parameters, options", PARAMETER_CASES)
def test_parameters_run_as_their_command_line_options(run_cli, sample, tmp_path, parameters,
                                                      options):
    line, = run_cli(*options, f"--result={tmp_path / 'r.bmp'}", sample)
    assert line["error"] is None
    result = pl.localize_density(pl.read_image(sample), **parameters)
    assert [list(result.best), list(result.second)] == [line["best"], line["second"]]
    assert window_lists(result.frame_windows) == line["frame_windows"]
    assert result.result.tobytes() == bmp_pixels(tmp_path / "r.bmp").tobytes()


# Texts that stop the run: the ValueError carries the message of the command line's error.
BAD_PARAMETER_CASES = [
    ({"chain_min": "abc"}, "--chain-min=abc"),
    ({"gain_peak": ""}, "--gain-peak="),
    ({"std_reference": "1e5000"}, "--std-reference=1e5000"),
    ({"edge_scale": "1,0"}, "--edge-scale=1,0"),
    ({"plate_width": 10.0}, "--plate-width=10.0"),
    ({"std_reference": float("inf")}, "--std-reference=inf"),
]


@pytest.mark.parametrize("parameters, option", BAD_PARAMETER_CASES)
def test_a_parameter_that_stops_the_run_raises_the_engines_message(run_cli, sample, parameters,
                                                                   option):
    line, = run_cli(option, sample)
    assert line["error"], line
    with pytest.raises(ValueError) as raised:
        pl.localize_density(pl.read_image(sample), **parameters)
    assert str(raised.value) == line["error"]


@pytest.fixture
def unreadable(tmp_path, sample):
    """Files that are no readable picture, by name."""
    (tmp_path / "not_a_picture.txt").write_text("plain text, no picture\n")
    (tmp_path / "folder").mkdir()
    jpeg = cv2.imencode(".jpg", cv2.imread(str(sample)))[1].tobytes()
    (tmp_path / "cut.jpg").write_bytes(jpeg[:len(jpeg) // 3])
    return tmp_path


@pytest.mark.parametrize("name", ["missing.png", "not_a_picture.txt", "folder", "cut.jpg"])
@pytest.mark.parametrize("gray", [False, True], ids=["colour", "gray"])
def test_read_image_raises_the_readers_message(run_cli, unreadable, name, gray):
    path = unreadable / name
    # The command line decodes colours for the density localizer, gray for the finder alone.
    line, = run_cli("--localizer=characters" if gray else "--localizer=density", path)
    with pytest.raises(OSError) as raised:
        pl.read_image(path, gray=gray)
    assert str(raised.value) == line["error"]
