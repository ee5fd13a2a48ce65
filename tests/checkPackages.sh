#!/bin/sh
# Checks the release packages: the Windows ZIP unpacked, its README.txt for
# Windows read, and its veskar.exe and veskarhx.exe run under wine on the
# unpacked sample with each unpacked table, giving the golden files; the
# .deb's file list and lintian's verdict on it.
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
for f in veskar.exe veskarhx.exe sample.wad sample.pk3 README.txt LICENSE.txt doom/veskar3x.dat heretic/veskar3x.dat \
         hexen/veskar3x.dat all-levels-freedoom2.png; do
  [ -f "$top/$f" ] || { echo "the ZIP lacks $f"; status=1; }
done
# README.txt and LICENSE.txt: DOS text, every line; README.txt in lines of at
# most 79 characters and without Markdown or HTML markup.
cr=$(printf '\r')
for f in README.txt LICENSE.txt; do
  if grep -qv "$cr\$" "$top/$f"; then echo "$f has a line without CR LF"; status=1; fi
done
if tr -d '\r' < "$top/README.txt" | grep -q '.\{80\}'; then echo "README.txt has a line over 79 characters"; status=1; fi
if tr -d '\r' < "$top/README.txt" | grep -qE '^#|```|<!--|</?[a-z]+>|\]\(|\*\*|^\|.*\||^[=-]{3,}$'; then
  echo "README.txt holds Markdown or HTML markup"; status=1
fi
for word in 'Command Prompt' PowerShell 'C:\\Games\\Doom\\mywad.wad' thingdat.txt heretic hexen sample.wad sample.pk3 \
            LICENSE.txt; do
  grep -q "$word" "$top/README.txt" || { echo "README.txt does not tell of $word"; status=1; }
done
for run in "veskar doom MAP01" "veskarhx hexen MAP02" "veskar dehacked MAP04" "veskar heretic -"; do
  set -- $run
  dir="$work/run-$2"
  mkdir "$dir"
  table=$2
  [ "$table" = dehacked ] && table=doom
  cp "$top/sample.wad" "$top/$table/veskar3x.dat" "$dir"
  if [ "$3" = - ]; then  # the Heretic table loads: a level it values
    (cd "$dir" && WINEDEBUG=-all wine "$top/$1.exe" sample.wad map01 | tr -d '\r' >console.txt) ||
      { echo "$1.exe failed under wine with the Heretic table"; status=1; }
    grep -q "Writing data to MAP01.sum" "$dir/console.txt" || { echo "the Heretic table did not load"; status=1; }
    continue
  fi
  (cd "$dir" && WINEDEBUG=-all wine "$top/$1.exe" sample.wad "$3" | tr -d '\r' >console.txt) ||
    { echo "$1.exe failed under wine"; status=1; }
  for f in console.txt thingdat.txt "$3.txt" "$3.sum"; do
    cmp -s "$dir/$f" "$golden/$2/$f" || { echo "unpacked $1.exe: $f differs from the golden file"; status=1; }
  done
done
# The sample as a PK3 under wine: the golden files of MAP04 (named as the WAD).
dir="$work/run-pk3"
mkdir "$dir"
cp "$top/sample.pk3" "$dir/sample.wad"
(cd "$dir" && WINEDEBUG=-all wine "$top/veskar.exe" sample.wad map04 | tr -d '\r' >console.txt) ||
  { echo "veskar.exe failed on sample.pk3 under wine"; status=1; }
for f in thingdat.txt MAP04.txt MAP04.sum; do
  cmp -s "$dir/$f" "$golden/dehacked/$f" || { echo "unpacked sample.pk3: $f differs from the golden file"; status=1; }
done

# The Windows program and the .deb's write the same bytes, the page included,
# for an all-levels run of the sample.
dpkg-deb -x "$deb" "$work/deb"
for side in windows linux; do
  mkdir "$work/all-$side"
  cp "$top/sample.wad" "$work/all-$side/"
done
(cd "$work/all-windows" && WINEDEBUG=-all wine "$top/veskar.exe" sample.wad /A >/dev/null) || true
(cd "$work/all-linux" && "$work/deb/usr/bin/veskar" sample.wad /A >/dev/null) || true
for f in all-levels.html all-levels.csv all-levels.sum thingdat.txt; do
  cmp -s "$work/all-windows/$f" "$work/all-linux/$f" ||
    { echo "veskar.exe and the .deb's veskar write other bytes into $f"; status=1; }
done

listing=$(dpkg -c "$deb")
for f in ./usr/bin/veskar ./usr/bin/veskarhx ./usr/share/veskar/doom/veskar3x.dat \
         ./usr/share/veskar/heretic/veskar3x.dat ./usr/share/veskar/hexen/veskar3x.dat \
         ./usr/share/veskar/sample.wad ./usr/share/veskar/sample.pk3 \
         ./usr/share/man/man1/veskar.1.gz ./usr/share/man/man1/veskarhx.1.gz \
         ./usr/share/doc/veskar/README.md ./usr/share/doc/veskar/copyright ./usr/share/doc/veskar/changelog.gz \
         ./usr/share/doc/veskar/doc/all-levels-freedoom2.png; do
  echo "$listing" | grep -q " $f\$" || { echo "the .deb lacks $f"; status=1; }
done
# Debian's own check: nothing at the levels error and warning.
if command -v lintian >/dev/null; then
  findings=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^(E|W):' || true)
  [ -z "$findings" ] || { echo "lintian: $findings"; status=1; }
else
  echo "lintian is not installed"; status=1
fi
[ $status -eq 0 ] && echo "packages complete"
exit $status
