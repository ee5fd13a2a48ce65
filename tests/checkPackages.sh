#!/bin/sh
# Checks the release packages: the Windows ZIP unpacked and its veskar.exe
# and veskarhx.exe run under wine on the unpacked sample with the unpacked
# tables, giving the golden files; the .deb's file list.
#   tests/checkPackages.sh ZIP DEB
set -eu
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
deb=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
golden=$(cd "$(dirname "$0")" && pwd)/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

unzip -q "$zip" -d "$work/unpacked"
top=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
for f in veskar.exe veskarhx.exe sample.wad README.txt LICENSE.txt doom/veskar3x.dat heretic/veskar3x.dat \
         hexen/veskar3x.dat; do
  [ -f "$top/$f" ] || { echo "the ZIP lacks $f"; status=1; }
done
grep -q "$(printf '\r')$" "$top/README.txt" || { echo "README.txt is not DOS text"; status=1; }
for run in "veskar doom MAP01" "veskarhx hexen MAP02"; do
  set -- $run
  dir="$work/run-$2"
  mkdir "$dir"
  cp "$top/sample.wad" "$top/$2/veskar3x.dat" "$dir"
  (cd "$dir" && WINEDEBUG=-all wine "$top/$1.exe" sample.wad "$3" | tr -d '\r' >console.txt) ||
    { echo "$1.exe failed under wine"; status=1; }
  for f in console.txt thingdat.txt "$3.txt" "$3.sum"; do
    cmp -s "$dir/$f" "$golden/$2/$f" || { echo "unpacked $1.exe: $f differs from the golden file"; status=1; }
  done
done

listing=$(dpkg -c "$deb")
for f in ./usr/bin/veskar ./usr/bin/veskarhx ./usr/share/veskar/doom/veskar3x.dat \
         ./usr/share/veskar/heretic/veskar3x.dat ./usr/share/veskar/hexen/veskar3x.dat \
         ./usr/share/veskar/sample.wad ./usr/share/man/man1/veskar.1 ./usr/share/man/man1/veskarhx.1 \
         ./usr/share/doc/veskar/README.md ./usr/share/doc/veskar/LICENSE; do
  echo "$listing" | grep -q " $f\$" || { echo "the .deb lacks $f"; status=1; }
done
[ $status -eq 0 ] && echo "packages complete"
exit $status
