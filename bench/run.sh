#!/usr/bin/env bash
# The whole benchmark in one command: builds the programs (Release) and the
# input generator, makes the inputs (kept out of git, in bench/out), then
# prints the table of bench/run.py. CORE pins every measured command to that
# processor core (taskset), one that nothing else runs on; without it the
# commands run where the system puts them.
#   bench/run.sh [RUNS] [CORE]
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
/usr/bin/python3 -c "import omg" 2>/dev/null || need+=(python3-omg)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "bench/run.sh needs: ${need[*]} (sudo apt-get install ${need[*]})" >&2
    exit 1
  fi
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVESKAR_BENCH=ON -DVESKAR_TESTS=OFF >/dev/null
cmake --build build-bench -j4 >/dev/null
[ -f bench/out/udmf-editor-1000000.wad ] || build-bench/bench/generateInputs bench/out
pin=()
[ -n "${2:-}" ] && pin=(taskset -c "$2")
"${pin[@]}" /usr/bin/python3 bench/run.py build-bench bench/out "${1:-10}"
if [ -x build-bench/bench/microBench ]; then
  echo
  build-bench/bench/microBench --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|Benchmark)'
fi
