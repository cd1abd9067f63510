"""The module gives what plate-localize gives for the same pixels: boxes, scores, readings,
candidates, windows and the result image's bytes."""

import pathlib
import struct
import subprocess

import cv2
import numpy as np
import pytest

import plate_localizer as pl


def score_text(score):
    """A score as the JSON line writes it: six significant digits."""
    return float(f"{score:.6g}")


def plates_as_json(plates):
    """The plates as the JSON line writes them, their readings when they were read."""
    written = []
    for p in plates:
        plate = {"box": list(p.box), "score": score_text(p.score),
                 "confidence": score_text(p.confidence)}
        if p.text is not None:
            plate.update(text=p.text, text_confidence=score_text(p.text_confidence),
                         alternatives=[{"text": t, "confidence": score_text(c)}
                                       for t, c in p.alternatives],
                         region_format=p.region_format)
        written.append(plate)
    return written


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


@pytest.fixture(scope="session")
def as_png(pictures, tmp_path_factory):
    """Each picture's colours, as read_image decodes them, in a PNG file of its own."""
    folder = tmp_path_factory.mktemp("as_png")
    files = []
    for i, picture in enumerate(pictures):
        files.append(folder / f"{i:03d}_{picture.stem}.png")
        cv2.imwrite(str(files[-1]), pl.read_image(picture))
    return files


@pytest.mark.parametrize("max_plates", [1, 2, 5])
def test_find_plates_on_the_finders_gray_equals_the_character_localizer_of_the_command_line(
        run_cli, pictures, max_plates):
    # The command line reads each file gray (a JPEG's own Y) for the finder and the reader,
    # which read_image(gray=True) gives; --full-decode: at its own size, large JPEGs too.
    lines = run_cli("--localizer=characters", "--full-decode", f"--plates={max_plates}", *pictures)
    assert len(lines) == len(pictures)
    for picture, line in zip(pictures, lines):
        image = pl.read_image(picture, gray=True)
        assert [image.shape[1], image.shape[0]] == line["size"], picture
        found = pl.find_plates(image, max_plates=max_plates)
        assert all(p.text is not None for p in found)
        assert plates_as_json(found) == line["plates"], picture


@pytest.mark.parametrize("localizer", ["characters", "density"])
def test_find_plates_on_colours_equals_the_command_line_on_a_png_of_them(run_cli, pictures,
                                                                         as_png, localizer):
    # A PNG's colours are converted to gray by OpenCV's luma, as a colour array is.
    lines = run_cli(f"--localizer={localizer}", "--plates=5", *as_png)
    for picture, line in zip(pictures, lines):
        found = pl.find_plates(pl.read_image(picture), max_plates=5, localizer=localizer)
        assert plates_as_json(found) == line["plates"], picture


@pytest.mark.parametrize("localizer", ["characters", "density"])
def test_find_plates_without_reading_equals_the_command_line_without_reading(run_cli, pictures,
                                                                             localizer):
    lines = run_cli(f"--localizer={localizer}", "--full-decode", "--read=no", *pictures)
    for picture, line in zip(pictures, lines):
        found = pl.find_plates(pl.read_image(picture, gray=localizer == "characters"),
                               localizer=localizer, read=False)
        assert all(p.text is None and p.alternatives is None for p in found)
        assert plates_as_json(found) == line["plates"], picture


@pytest.mark.parametrize("region", ["us", "eu", "REGION_FILE"])
def test_a_region_reads_as_the_command_lines_region(run_cli, pictures, region, tmp_path):
    if region == "REGION_FILE":  # a region file by its path, elsewhere than beside the model
        region = tmp_path / "own.txt"
        region.write_text("LL DDDD\nLLL DDD\n")
    lines = run_cli("--localizer=characters", "--full-decode", f"--region={region}", *pictures[:30])
    localizer = pl.Localizer(region=region)
    formats = set()
    for picture, line in zip(pictures, lines):
        image = pl.read_image(picture, gray=True)
        found = pl.find_plates(image, region=region)
        assert plates_as_json(found) == line["plates"], picture
        assert localizer.find_plates(image) == found
        formats.update(p.region_format for p in found)
    assert formats - {None}, "no plate fitted a format of the region"


def test_a_model_given_reads_as_the_command_lines_model(run_cli, sample, plate_localize):
    model = pathlib.Path(__file__).resolve().parents[2] / "models" / "reader.onnx"
    line, = run_cli("--localizer=characters", f"--model={model}", sample)
    found = pl.find_plates(pl.read_image(sample, gray=True), model=model)
    assert plates_as_json(found) == line["plates"]
    assert pl.Localizer(model=str(model)).model == str(model)


@pytest.mark.parametrize("option, arguments", [
    ("--model=MISSING", {"model": "MISSING"}),
    ("--region=xx", {"region": "xx"}),
])
def test_a_model_or_region_that_cannot_be_loaded_raises_the_command_lines_message(
        plate_localize, sample, tmp_path, option, arguments):
    missing = str(tmp_path / "missing.onnx")
    option = option.replace("MISSING", missing)
    arguments = {k: v.replace("MISSING", missing) for k, v in arguments.items()}
    done = subprocess.run([str(plate_localize), option, str(sample)], capture_output=True,
                          text=True, check=False)
    assert done.returncode == 2
    message = done.stderr.splitlines()[0].removeprefix("plate-localize: ")
    image = pl.read_image(sample)
    for call in (lambda: pl.find_plates(image, **arguments),
                 lambda: pl.localize_density(image, **arguments),
                 lambda: pl.Localizer(**arguments)):
        with pytest.raises(OSError) as raised:
            call()
        # The library's message, which the command line follows with a hint at its options.
        assert len(str(raised.value)) > 30 and message.startswith(str(raised.value))
    assert pl.find_plates(image)  # the thread's localizer reads as before


def test_a_picture_over_twice_the_work_size_is_read_as_the_command_line_reads_it(run_cli, sample,
                                                                               tmp_path):
    # 1701 x 1291: the command line's reader averages the rows' gray levels over 2 x 2 blocks as
    # they arrive, the last column and row left out; so does the module, for gray and colours.
    large = cv2.resize(cv2.imread(str(sample)), (1701, 1291), interpolation=cv2.INTER_LINEAR)
    path = tmp_path / "large.png"
    cv2.imwrite(str(path), large)
    line, = run_cli("--localizer=characters", path)
    gray = pl.read_image(path, gray=True)
    assert np.array_equal(gray, cv2.cvtColor(large, cv2.COLOR_BGR2GRAY))  # a PNG's luma
    for image in (gray, embedded_rows_upwards(gray), large):
        assert plates_as_json(pl.find_plates(image)) == line["plates"]


def embedded_rows_upwards(image):
    """The image's rows upwards in a slice of a larger array."""
    frame = np.zeros((image.shape[0] + 4, image.shape[1] + 6), np.uint8)
    frame[2:-2, 3:-3] = image[::-1]
    return frame[2:-2, 3:-3][::-1]


def test_density_localizer_of_find_plates_equals_the_command_line(run_cli, pictures):
    lines = run_cli("--localizer=density", "--full-decode", "--read=no", *pictures)
    for picture, line in zip(pictures, lines):
        found = pl.find_plates(pl.read_image(picture), localizer="density", read=False)
        assert plates_as_json(found) == line["plates"], picture


def test_localize_density_equals_the_json_line_and_the_result_bmp(run_cli, pictures, tmp_path):
    lines = run_cli("--localizer=density", "--full-decode", "--read=no", f"--result={tmp_path}",
                    *pictures)
    for picture, line in zip(pictures, lines):
        assert line["error"] is None
        result = pl.localize_density(pl.read_image(picture), read=False)
        assert list(result.size) == line["size"]
        assert list(result.best) == line["best"]
        assert list(result.second) == line["second"]
        assert window_lists(result.frame_windows) == line["frame_windows"]
        assert window_lists(result.image_windows) == line["image_windows"]
        assert plates_as_json(result.plates) == line["plates"]
        assert result.result.shape == (288, 384, 3) and result.result.dtype == np.uint8
        expected = bmp_pixels(tmp_path / (picture.stem + ".bmp"))
        assert result.result.tobytes() == expected.tobytes(), picture


def test_localize_density_reads_its_plates_as_the_command_line(run_cli, pictures, as_png):
    lines = run_cli("--localizer=density", *as_png)
    for picture, line in zip(pictures, lines):
        result = pl.localize_density(pl.read_image(picture))
        assert plates_as_json(result.plates) == line["plates"], picture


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
    line, = run_cli("--localizer=density", *options, f"--result={tmp_path / 'r.bmp'}", sample)
    assert line["error"] is None
    result = pl.localize_density(pl.read_image(sample), **parameters)
    assert [list(result.best), list(result.second)] == [line["best"], line["second"]]
    assert window_lists(result.frame_windows) == line["frame_windows"]
    assert plates_as_json(result.plates) == line["plates"]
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
    line, = run_cli("--localizer=density", option, sample)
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


@pytest.mark.parametrize("name", ["missing.png", "not_a_picture.txt", "cut.jpg"])
@pytest.mark.parametrize("gray", [False, True], ids=["colour", "gray"])
def test_read_image_raises_the_readers_message(run_cli, unreadable, name, gray):
    path = unreadable / name
    line, = run_cli("--localizer=characters" if gray else "--localizer=density", path)
    with pytest.raises(OSError) as raised:
        pl.read_image(path, gray=gray)
    assert str(raised.value) == line["error"]


@pytest.mark.parametrize("gray", [False, True], ids=["colour", "gray"])
def test_read_image_of_a_folder_raises(unreadable, gray):
    # (The command line reads a folder's pictures instead; read_image reads one picture.)
    with pytest.raises(OSError, match="is a directory"):
        pl.read_image(unreadable / "folder", gray=gray)
