#!/usr/bin/python3
"""Runs the whole benchmark and prints its table.

Every figure is the median of several runs measured by hyperfine in the same
session, side by side with the figures it is compared with:
  run      the program on the case, in a scratch directory
  limit    the I/O limit of the same case: `cat` of the WAD (the header, the
           directory up to the marker and the THINGS lump are nearly all of
           it) plus `head -c N /dev/zero` into a file, N the bytes of the
           run's output files, less one process start-up (`true`), since the
           run starts one process and the limit two
  omg      the usual alternative: bench/omgCounts.py on python3-omg (binary
           formats only)
Peak memory is the median maximum resident set size from /usr/bin/time.

  bench/run.py BUILD_DIR INPUT_DIR [RUNS]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def hyperfine(commands, runs, cwd, output=None):
    """Median seconds of each command."""
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        args = ["hyperfine", "-N", "--warmup", "2", "--runs", str(runs), "--export-json", export.name]
        if output:
            args += ["--output", output]
        subprocess.run(args + commands, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        results = json.load(open(export.name))["results"]
    return [r["median"] for r in results]


def peak_kib(command, cwd, runs=5):
    sizes = []
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, check=False)
        sizes.append(int(done.stderr.strip().splitlines()[-1]))
    return statistics.median(sizes)


def output_bytes(cwd):
    return sum(os.path.getsize(os.path.join(cwd, f)) for f in os.listdir(cwd) if f != "veskar3x.dat")


def main():
    build, inputs = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    programs = {"doom": os.path.join(build, "veskar"), "hexen": os.path.join(build, "veskarhx"),
                "udmf": os.path.join(build, "veskar")}
    scratch = tempfile.mkdtemp(prefix="veskar-bench-")
    shutil.copy(os.path.join(inputs, "veskar3x.dat"), scratch)
    limit_out = os.path.join(scratch, "limit.out")
    startup = hyperfine(["true"], runs, scratch)[0]

    cases = []
    for lumps in (1000, 40000, 400000):
        wad = os.path.join(inputs, f"lumps-{lumps}.wad")
        cases.append((f"{lumps} lumps, listing", "doom", wad, "/L", None))
        cases.append((f"{lumps} lumps, marker near end", "doom", wad, "MAP01", None))
    for layout in ("doom", "hexen", "udmf"):
        for things in (1000, 100000, 1000000):
            cases.append((f"{things} things, {layout}", layout, os.path.join(inputs, f"{layout}-{things}.wad"),
                          "MAP01", layout if layout != "udmf" else None))

    print(f"{'case':34} {'run ms':>9} {'limit ms':>9} {'run/limit':>9} {'peak KiB':>9} {'omg ms':>9} {'omg/run':>8}")
    rows = {}
    for name, layout, wad, level, omg in cases:
        command = [programs[layout], wad, level]
        for f in os.listdir(scratch):
            if f not in ("veskar3x.dat",):
                os.remove(os.path.join(scratch, f))
        subprocess.run(command, cwd=scratch, stdout=subprocess.DEVNULL, check=False)
        written = output_bytes(scratch)
        timed = [" ".join(command), f"cat {wad}", f"head -c {written} /dev/zero"]
        run, cat = hyperfine(timed[:2], runs, scratch)
        write = hyperfine([timed[2]], runs, scratch, output=limit_out)[0]
        limit = cat + write - startup
        alternative = None
        if omg:
            alternative = hyperfine([f"/usr/bin/python3 {HERE}/omgCounts.py {wad} {level} {omg}"],
                                    max(5, runs // 2), scratch)[0]
        peak = peak_kib(command, scratch)
        rows[name] = (run, peak)
        omg_text = f"{alternative * 1000:9.1f} {alternative / run:8.1f}" if alternative else f"{'':9} {'':8}"
        print(f"{name:34} {run * 1000:9.2f} {limit * 1000:9.2f} {run / limit:9.2f} {peak:9.0f} {omg_text}",
              flush=True)

    print()
    for layout in ("doom", "hexen"):
        small, large = rows[f"100000 things, {layout}"][0], rows[f"1000000 things, {layout}"][0]
        memory = rows[f"1000000 things, {layout}"][1] - rows[f"1000 things, {layout}"][1]
        print(f"{layout}: 1,000,000 / 100,000 things time {large / small:.1f}x (target <= 12); "
              f"peak memory 1,000,000 - 1,000 things {memory:+.0f} KiB (target within 256)")
    for things in (100000, 1000000):
        udmf, doom = rows[f"{things} things, udmf"][0], rows[f"{things} things, doom"][0]
        print(f"udmf: {things:,} things time {udmf / doom:.1f}x the doom level's (target <= 2)")
    memory = rows["1000000 things, udmf"][1] - rows["1000 things, udmf"][1]
    print(f"udmf: peak memory 1,000,000 - 1,000 things {memory:+.0f} KiB (target within 256)")
    lumps = rows["400000 lumps, listing"][1] - rows["1000 lumps, listing"][1]
    print(f"listing: peak memory 400,000 - 1,000 lumps {lumps:+.0f} KiB (target within 256)")
    shutil.rmtree(scratch)
    print()
    all_levels(programs["doom"], inputs, runs)


def all_levels(program, inputs, runs):
    """One "/A" run against the 32 one-level runs of the same levels, in a
    scratch directory on the disk and, where there is one, on tmpfs: the
    files that both create and empty cost the same in both, and on a disk
    they are most of the time."""
    wad = "/usr/share/games/doom/freedoom2.wad"
    if not os.path.exists(wad):
        wad = os.path.join(inputs, "levels-32.wad")
    levels = " ".join(f"MAP{m:02d}" for m in range(1, 33))
    loop = f"sh -c 'for m in {levels}; do {program} {wad} $m; done'"
    places = [("disk", tempfile.gettempdir())]
    if os.path.isdir("/dev/shm"):
        places.append(("tmpfs", "/dev/shm"))
    print(f"all levels of {os.path.basename(wad)}: {'where':6} {'/A ms':>8} {'32 runs ms':>11} {'speed-up':>9}")
    for place, top in places:
        scratch = tempfile.mkdtemp(prefix="veskar-bench-", dir=top)
        shutil.copy(os.path.join(inputs, "veskar3x.dat"), scratch)
        one, many = hyperfine([f"{program} {wad} /A", loop], runs, scratch)
        print(f"{'':{len(os.path.basename(wad)) + 16}}{place:6} {one * 1000:8.2f} {many * 1000:11.2f} "
              f"{many / one:8.1f}x (target >= 5)")
        if place == "disk":
            memory = peak_kib([program, wad, "/A"], scratch) - peak_kib([program, wad, "MAP01"], scratch)
        shutil.rmtree(scratch)
    print(f"all levels: peak memory of /A - one level {memory:+.0f} KiB (target within 256)")


if __name__ == "__main__":
    main()
