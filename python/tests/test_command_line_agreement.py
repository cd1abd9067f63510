"""The module gives what plate-localize gives for the same pixels: boxes, scores, candidates,
windows and the result image's bytes."""

import struct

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
def test_find_plates_equals_the_character_localizer_of_the_command_line(run_cli, pictures,
                                                                        max_plates):
    # --full-decode: read_image decodes every file at its own size, large JPEGs included.
    lines = run_cli("--localizer=characters", "--full-decode", f"--plates={max_plates}", *pictures)
    assert len(lines) == len(pictures)
    for picture, line in zip(pictures, lines):
        image = pl.read_image(picture)
        assert [image.shape[1], image.shape[0]] == line["size"], picture
        found = pl.find_plates(image, max_plates=max_plates)
        assert plates_as_json(found) == line["plates"], picture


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


@pytest.mark.parametrize("name", ["missing.png", "not_a_picture.txt", "folder"])
def test_read_image_raises_the_readers_message(run_cli, tmp_path, name):
    (tmp_path / "not_a_picture.txt").write_text("plain text, no picture\n")
    (tmp_path / "folder").mkdir()
    path = tmp_path / name
    line, = run_cli(path)
    with pytest.raises(OSError) as raised:
        pl.read_image(path)
    assert str(raised.value) == line["error"]
