#!/bin/sh
# Builds everything and runs every test: a normal build, then an address + undefined-behaviour
# sanitizer build, which also builds the fuzz targets and replays their seed corpora once, then
# the fuzz targets alone with clang's libFuzzer (as scripts/fuzz.sh builds them), so that a
# change that only clang refuses is caught here, and their seeds replayed once more.
# Checks first that clang-format leaves every C++ file as it is. Installs what it needs first
# (the training program's packages too: its smoke test runs here).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh training
# The layout first: a file that clang-format would change fails the run before any build.
scripts/check-format.sh

jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DPLATE_SANITIZE=ON -DPLATE_FUZZ=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLATE_SANITIZE=ON -DPLATE_FUZZ=ON -DPLATE_BUILD_APP=OFF -DPLATE_BUILD_BENCH=OFF
cmake --build build/fuzz --target plate-fuzz-all -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -R '^fuzz_'
