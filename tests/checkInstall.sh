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
         share/veskar/sample.wad share/man/man1/veskar.1 share/man/man1/veskarhx.1; do
  if [ ! -f "$prefix/$f" ]; then echo "missing from the installed tree: $f"; status=1; fi
done
for f in bin/veskar bin/veskarhx; do
  [ -x "$prefix/$f" ] || { echo "not executable: $f"; status=1; }
done
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/veskar.1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then echo "man page warnings: $warnings"; status=1; fi
rendered=$(MANWIDTH=80 man -l "$prefix/share/man/man1/veskar.1" 2>/dev/null)
for section in SYNOPSIS MODES "THE DEFINITION FILE" FILES "EXIT STATUS" EXAMPLES; do
  echo "$rendered" | grep -q "^$section" || { echo "man page lacks $section"; status=1; }
done
for run in "veskar doom MAP01" "veskarhx hexen MAP02"; do
  set -- $run
  work="$prefix/run-$2"
  mkdir "$work"
  cp "$prefix/share/veskar/sample.wad" "$prefix/share/veskar/$2/veskar3x.dat" "$work"
  (cd "$work" && "$prefix/bin/$1" sample.wad "$3" >console.txt) || { echo "$1 failed"; status=1; }
  for f in console.txt thingdat.txt "$3.txt" "$3.sum"; do
    cmp -s "$work/$f" "$golden/$2/$f" || { echo "installed $1: $f differs from the golden file"; status=1; }
  done
done
[ $status -eq 0 ] && echo "installed tree complete"
exit $status
