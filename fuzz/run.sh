#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds from the seed corpus.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzzWad fuzzDefinitions fuzzRun fuzzTextmap fuzzDehacked fuzzInflate fuzzArchive fuzzActors)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j4 >/dev/null
build=$top/build-fuzz
seeds=$build/seeds
rm -rf "$seeds"
"$build/fuzz/makeSeeds" "$seeds"
declare -A corpus=([fuzzWad]=wad [fuzzDefinitions]=definitions [fuzzRun]=run [fuzzTextmap]=textmap [fuzzDehacked]=dehacked
                  [fuzzInflate]=inflate [fuzzArchive]=archive [fuzzActors]=actors)

status=0
for target in "${targets[@]}"; do
  work=$build/corpus/$target
  mkdir -p "$work" "$build/crashes"
  log=$build/$target.log
  echo "== $target for ${seconds}s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -max_len=$([ "$target" = fuzzTextmap ] && echo 200000 || echo 65536) -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crashes/$target-" "$work" "$top/fuzz/corpus/${corpus[$target]}" \
      "$seeds/${corpus[$target]}" >"$log" 2>&1; then
    grep -E 'DONE|^Done' "$log" | sed "s/^/$target: /"
  else
    echo "$target FAILED; see $log"; tail -30 "$log"; status=1
  fi
done
exit $status
