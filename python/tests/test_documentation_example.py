"""The video example of docs/PYTHON.md runs and prints the plates of every frame."""

import ast
import pathlib
import re
import subprocess
import sys

import cv2
import numpy as np

import plate_localizer as pl

PAGE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "PYTHON.md"


def video_example():
    text = PAGE.read_text()
    found = re.search(r"<!-- video-example[^>]*-->\n```python\n(.*?)```", text, re.S)
    assert found, f"no video example in {PAGE}"
    return found.group(1)


def test_the_video_example_prints_the_plates_of_each_frame(sample, tmp_path):
    code = video_example()
    assert len(code.strip().splitlines()) <= 11  # the page promises a short example
    scene = cv2.imread(str(sample))
    video_path = tmp_path / "clip.avi"
    writer = cv2.VideoWriter(str(video_path), cv2.VideoWriter_fourcc(*"MJPG"), 10, (384, 288))
    assert writer.isOpened()
    for shift in range(0, 20, 4):  # the scene moving along, so that the frames differ
        writer.write(np.roll(scene, shift, axis=1))
    writer.release()

    script = tmp_path / "example.py"
    script.write_text(code)
    done = subprocess.run([sys.executable, str(script), str(video_path)], capture_output=True,
                          text=True, check=True)

    # The frames as OpenCV decodes them, localized here.
    video, expected = cv2.VideoCapture(str(video_path)), []
    ok, frame = video.read()
    while ok:
        expected.append([(p.box, p.text, round(p.confidence, 2)) for p in pl.find_plates(frame)])
        ok, frame = video.read()
    assert len(expected) == 5
    lines = done.stdout.splitlines()
    assert [line.split(" ", 1)[0] for line in lines] == [str(n) for n in range(5)]
    assert [ast.literal_eval(line.split(" ", 1)[1]) for line in lines] == expected
    assert any(plates for plates in expected)
