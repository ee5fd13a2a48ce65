#!/bin/sh
# The README checker itself: it passes the real README and fails a README
# with a marker of the wrong words, a line count it cannot read, a misspelt
# marker, or no example at all.
#   checkReadmeChecker.sh CHECKER SOURCE_DIR BUILD_DIR
checker=$1 source=$2 build=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
ln -s "$source/data" "$work/data"
failed=0
expect() {  # expect STATUS SED-SCRIPT: the README changed by the script
  sed "$2" "$source/README.md" > "$work/README.md"
  "$checker" check "$work" "$build" >/dev/null 2>&1
  status=$?
  if [ "$1" = 0 ] && [ $status -ne 0 ] || [ "$1" != 0 ] && [ $status -eq 0 ]; then
    echo "the checker gave status $status for: $2"
    failed=1
  fi
}
expect 0 's/^$//'
expect 1 's/<!-- example: veskar sample.wad map01 MAP01.sum -->/<!-- example: veskar sample.wad map01 -->/'
expect 1 's/<!-- example: veskar sample.wad map01 MAP01.sum -->/<!-- example: veskar sample.wad map01 MAP01.sum 5x -->/'
expect 1 's/<!-- example: veskar sample.wad map01 MAP01.sum -->/<!-- example: vesker sample.wad map01 MAP01.sum -->/'
expect 1 's/<!-- example: veskar sample.wad map01 MAP01.sum -->/<!-- exampel: veskar sample.wad map01 MAP01.sum -->/'
expect 1 's/<!-- example:/<!-- (no example) /'
[ $failed -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $failed
