#!/bin/sh
# Renders the all-levels page of a WAD with headless Chromium (Debian's
# chromium package) to a PNG: the picture in doc/ is made this way from
# freedoom2.wad.
#   scripts/screenshotPage.sh BUILD_DIR WADFILE OUT.png
set -eu
build=$(cd "$1" && pwd)
wad=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
out=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$build/veskar" "$wad" /A >/dev/null) || true
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox  # Chromium refuses to start as root otherwise
chromium $sandbox --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$work/profile" \
  --window-size=1100,1640 --screenshot="$out" "file://$work/all-levels.html" 2>/dev/null
echo "wrote $out"
