#!/usr/bin/env bash
# Formats the project's own C++ sources (src, tests, bench, tools, plugin, fuzz) in place with the
# rules of .clang-format, skipping what .clang-format-ignore lists. Generated and third-party code
# is not among them (the generated reference data is a .inc file; JUCE and GoogleTest live outside
# the tree). Only the files git knows are touched. With paths, formats only the files below them.
# The rules are written for clang-format 19 (Debian 12: apt-get install clang-format-19); another
# version lays out some constructs differently, so it is pinned. CLANG_FORMAT names another binary.
set -eu

top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"

format=${CLANG_FORMAT:-clang-format-19}
if ! command -v "$format" > /dev/null; then
    echo "format.sh: $format not found (apt-get install clang-format-19)" >&2
    exit 2
fi

if [ $# -eq 0 ]; then
    set -- src tests bench tools plugin fuzz
fi

git ls-files -z -- "$@" | grep -zE '\.(cpp|h|inl)$' | xargs -0 -r -n 50 "$format" -i --style=file
