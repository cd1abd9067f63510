"""Threads and reused buffers give the answers of a fresh localizer on one thread."""

import concurrent.futures

import cv2
import numpy as np

import plate_localizer as pl


def answers(localize, image):
    """The finder's plates, the engine's plates and its result image's bytes."""
    density = localize.localize_density(image)
    return (localize.find_plates(image), localize.find_plates(image, localizer="density"),
            density.best, density.second, density.plates, density.result.tobytes())


class ModuleFunctions:
    find_plates = staticmethod(pl.find_plates)
    localize_density = staticmethod(pl.localize_density)


def test_eight_threads_over_one_picture_give_the_answer_of_one(sample):
    image = pl.read_image(sample)
    expected = answers(pl.Localizer(), image)
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        own = list(pool.map(lambda _: answers(ModuleFunctions, image), range(32)))
        shared_localizer = pl.Localizer()
        shared = list(pool.map(lambda _: answers(shared_localizer, image), range(32)))
    assert all(a == expected for a in own)
    assert all(a == expected for a in shared)


def test_a_localizer_reused_over_pictures_of_other_sizes_answers_as_a_fresh_one(sample):
    image = pl.read_image(sample)
    pictures = [image, cv2.resize(image, (1200, 900)), image[40:200, 30:350],
                cv2.cvtColor(image, cv2.COLOR_BGR2GRAY), cv2.resize(image, (97, 61)), image]
    reused = pl.Localizer()
    for picture in pictures:
        assert answers(reused, picture) == answers(pl.Localizer(), picture)


def test_a_stopped_run_leaves_the_localizer_fit_for_the_next(sample):
    image = pl.read_image(sample)
    localizer = pl.Localizer()
    expected = answers(localizer, image)
    try:
        localizer.localize_density(image, plate_width="abc")
    except ValueError:
        pass
    else:
        raise AssertionError("plate_width='abc' did not stop the run")
    assert answers(localizer, image) == expected
