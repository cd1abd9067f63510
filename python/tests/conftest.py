"""Shared fixtures: the command line to compare against, the sample scene, the photographs.

CTest sets PLATE_LOCALIZE (the plate-localize program of the same build), PLATE_PHOTOS_DIR (the
folder of plate photographs) and PYTHONPATH (the folder of the built module).
"""

import json
import os
import pathlib
import subprocess

import pytest


def _environment_path(name):
    value = os.environ.get(name)
    return pathlib.Path(value) if value else None


@pytest.fixture(scope="session")
def plate_localize():
    program = _environment_path("PLATE_LOCALIZE")
    if program is None or not program.is_file():
        pytest.skip("PLATE_LOCALIZE does not name the plate-localize program (run through ctest)")
    return program


@pytest.fixture(scope="session")
def run_cli(plate_localize):
    """Runs plate-localize with the arguments, returns its JSON lines as dictionaries."""

    def run(*arguments):
        done = subprocess.run([str(plate_localize), "--jobs=4", *map(str, arguments)],
                              capture_output=True, text=True, check=False)
        assert done.returncode in (0, 1), done.stderr
        return [json.loads(line) for line in done.stdout.splitlines()]

    return run


@pytest.fixture(scope="session")
def sample(plate_localize, tmp_path_factory):
    """The command line's synthetic street scene, 384 x 288, as a PNG file."""
    path = tmp_path_factory.mktemp("sample") / "sample.png"
    subprocess.run([str(plate_localize), f"--make-sample={path}"], capture_output=True,
                   check=True)
    return path


@pytest.fixture(scope="session")
def photos():
    """The photographs of the shared folder, in name order; skips when the folder is absent."""
    folder = _environment_path("PLATE_PHOTOS_DIR")
    if folder is None or not folder.is_dir():
        pytest.skip(f"no folder of plate photographs ({folder}); set PLATE_PHOTOS_DIR")
    pictures = sorted(p for p in folder.iterdir() if p.suffix.lower() in (".jpg", ".png", ".bmp"))
    if not pictures:
        pytest.skip(f"no pictures in {folder}")
    return pictures
