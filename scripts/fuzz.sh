#!/bin/sh
# Runs one fuzz target for a number of minutes: scripts/fuzz.sh TARGET MINUTES
# TARGET is png_reader, jpeg_reader, bmp_reader, parameter, finder or annotation. Builds the
# target with Debian's clang 14 (packages clang-14 and libclang-rt-14-dev) and its
# libFuzzer and the address and undefined-behaviour sanitizers in build/fuzz, writes its seed
# corpus there, and runs it at the lowest priority, keeping what it learns in
# build/fuzz/fuzz/corpus/TARGET for the next run. A finding (crash, sanitizer report, an input
# that takes more than 60 s of wall-clock time, or an allocation of more than 1 GB at once) is
# saved as build/fuzz/fuzz/findings/TARGET-*; the last lines of the log give runs, cov and ft.
set -eu
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
    echo "usage: $0 png_reader|jpeg_reader|bmp_reader|parameter|finder|annotation MINUTES" >&2
    exit 2
fi
target=$1
minutes=$2
case "$target" in
    png_reader|jpeg_reader|bmp_reader|parameter|finder|annotation) ;;
    *) echo "$0: unknown target '$target'" >&2; exit 2 ;;
esac
seeds=${target%_reader}

build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLATE_SANITIZE=ON -DPLATE_FUZZ=ON -DPLATE_BUILD_APP=OFF -DPLATE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" plate-fuzz-seeds -j2

dir="$build/fuzz"
"$dir/plate-fuzz-seeds" "$seeds" "$dir/seeds/$target"
mkdir -p "$dir/corpus/$target" "$dir/findings"
# New inputs go into the first folder; the seeds are only read.
exec nice -n 19 "$dir/fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=60 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$target-" "$dir/corpus/$target" "$dir/seeds/$target"
