#!/bin/sh
# Checks that clang-format (Debian's clang-format 14, with the committed .clang-format) leaves
# every tracked C++ file as it is; lists the files it would change and exits 1 if there are any.
# scripts/check-format.sh --fix rewrites them instead.
set -eu
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "$0: clang-format-14 is not installed (Debian: clang-format-14)" >&2
    exit 2
fi
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    # shellcheck disable=SC2086
    "$format" -i $files
    exit 0
fi
changed=""
for f in $files; do
    if ! "$format" "$f" | cmp -s - "$f"; then changed="$changed $f"; fi
done
if [ -n "$changed" ]; then
    echo "clang-format would change:$changed" | tr ' ' '\n' >&2
    echo "(scripts/check-format.sh --fix rewrites them)" >&2
    exit 1
fi
