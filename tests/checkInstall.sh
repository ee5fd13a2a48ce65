#!/bin/sh
# Installs the build into a scratch prefix and checks the tree it makes: the
# manual page must render without warnings, and the installed programs give
# the golden files on the installed sample with the installed definitions.
set -eu
build=$1
golden=$(cd "$(dirname "$0")" && pwd)/golden
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for f in bin/veskar bin/veskarhx share/veskar/doom/veskar3x.dat share/veskar/hexen/veskar3x.dat \
         share/veskar/heretic/veskar3x.dat share/veskar/sample.wad share/veskar/sample.pk3 share/man/man1/veskar.1.gz \
         share/man/man1/veskarhx.1.gz share/doc/veskar/README.md share/doc/veskar/copyright \
         share/doc/veskar/changelog.gz share/doc/veskar/doc/all-levels-freedoom2.png; do
  if [ ! -f "$prefix/$f" ]; then echo "missing from the installed tree: $f"; status=1; fi
done
for f in bin/veskar bin/veskarhx; do
  [ -x "$prefix/$f" ] || { echo "not executable: $f"; status=1; }
done
# Both pages open from anywhere, with no warning, and name the installed files
# (printf, not echo: a page may show a backslash escape such as \c).
for page in veskar.1.gz veskarhx.1.gz; do
  warnings=$(cd / && MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then echo "$page warnings: $warnings"; status=1; fi
  rendered=$(cd / && MANWIDTH=200 man -l "$prefix/share/man/man1/$page" 2>/dev/null)
  for section in SYNOPSIS MODES GAMES "PK3 ARCHIVES" "UDMF LEVELS" "DEHACKED PATCHES" FRIENDS "THE DEFINITION FILE" FILES \
                 "EXIT STATUS" SAFETY EXAMPLES; do
    printf '%s\n' "$rendered" | grep -q "^$section" || { echo "$page lacks $section"; status=1; }
  done
  printf '%s\n' "$rendered" | grep -q "$prefix/share/veskar/heretic/veskar3x.dat" ||
    { echo "$page does not name the installed Heretic table"; status=1; }
done
# The README's picture stands where its link points.
grep -q '(doc/all-levels-freedoom2.png)' "$prefix/share/doc/veskar/README.md" ||
  { echo "the README links its picture elsewhere"; status=1; }
# The installed program in an empty directory: the built-in definitions.
if [ -f /usr/share/games/doom/freedoom2.wad ]; then
  empty="$prefix/empty"
  mkdir "$empty"
  out=$(cd "$empty" && "$prefix/bin/veskar" /usr/share/games/doom/freedoom2.wad map01) ||
    { echo "installed veskar failed on freedoom2.wad MAP01"; status=1; }
  echo "$out" | grep -q "using the built-in Doom definitions" || { echo "no built-in definitions"; status=1; }
  [ -f "$empty/MAP01.sum" ] || { echo "no MAP01.sum"; status=1; }
fi
for run in "veskar doom MAP01" "veskarhx hexen MAP02" "veskar dehacked MAP04"; do
  set -- $run
  work="$prefix/run-$2"
  mkdir "$work"
  table=$2
  [ "$table" = dehacked ] && table=doom
  cp "$prefix/share/veskar/sample.wad" "$prefix/share/veskar/$table/veskar3x.dat" "$work"
  (cd "$work" && "$prefix/bin/$1" sample.wad "$3" >console.txt) || { echo "$1 failed"; status=1; }
  for f in console.txt thingdat.txt "$3.txt" "$3.sum"; do
    cmp -s "$work/$f" "$golden/$2/$f" || { echo "installed $1: $f differs from the golden file"; status=1; }
  done
done
# The sample as a PK3 gives the same files (named as the WAD in the headings).
work="$prefix/run-pk3"
mkdir "$work"
cp "$prefix/share/veskar/sample.pk3" "$work/sample.wad"
(cd "$work" && "$prefix/bin/veskar" sample.wad map04 >console.txt) || { echo "veskar failed on sample.pk3"; status=1; }
grep -q "^Reading maps/MAP04.wad\$" "$work/console.txt" || { echo "sample.pk3: no Reading line"; status=1; }
for f in thingdat.txt MAP04.txt MAP04.sum; do
  cmp -s "$work/$f" "$golden/dehacked/$f" || { echo "installed sample.pk3: $f differs from the golden file"; status=1; }
done
[ $status -eq 0 ] && echo "installed tree complete"
exit $status
