#!/bin/sh
# Writes the README's example blocks anew from fresh runs of the built
# programs (after a change to what they print).
#   scripts/updateReadmeExamples.sh [BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
"$build/readmeExamples" update "$top" "$build"
