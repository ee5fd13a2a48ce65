#!/bin/sh
# Runs both programs on the bundled sample in a scratch directory with the
# shipped definition files and shows what they wrote.
#   scripts/demo.sh [BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/doom" "$demo/hexen"

cd "$demo/doom"
cp "$top/data/doom/veskar3x.dat" .
"$build/veskar" "$top/data/sample/sample.wad" map01
echo "---- $demo/doom/MAP01.txt"
tr -d '\r' < MAP01.txt
echo "---- $demo/doom/MAP01.sum"
tr -d '\r' < MAP01.sum

cd "$demo/hexen"
cp "$top/data/hexen/veskar3x.dat" .
"$build/veskarhx" "$top/data/sample/sample.wad" map02 > console.txt
echo "---- $demo/hexen/MAP02.sum (veskarhx, Hexen map format)"
tr -d '\r' < MAP02.sum
