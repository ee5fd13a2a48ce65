#!/usr/bin/python3
"""Runs the whole benchmark and prints its table.

Every figure is the median of several runs. A figure and the one it is
compared with are taken in turn, one run of each after the other, so that a
drift of the machine (write throttling, another job) falls on both alike:
  run      the program on the case, in a scratch directory
  floor    bench/floor.cpp on the same case: it reads the case's WAD with
           1 MiB reads and writes as many bytes into each file the run
           writes, with 1 MiB writes; the I/O of the run with nothing computed
           (checked to be no slower than cat and a 1 MiB writer, dd)
  omg      the usual alternative: bench/omgCounts.py on python3-omg (binary
           formats only), timed by hyperfine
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
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def hyperfine(commands, runs, cwd):
    """Median seconds of each command, one command's runs after the other's, in one session."""
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        args = ["hyperfine", "-N", "--warmup", "2", "--runs", str(runs), "--export-json", export.name]
        subprocess.run(args + commands, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        results = json.load(open(export.name))["results"]
    return [r["median"] for r in results]


def in_turn(commands, runs, cwd):
    """Median wall and processor seconds of each command, the commands run in
    turn, one run each, after two rounds of warm-up."""
    times = [([], []) for _ in commands]
    with open(os.devnull, "w") as null:
        for round_ in range(runs + 2):
            for command, (wall, cpu) in zip(commands, times):
                start = time.perf_counter()
                child = subprocess.Popen(command, cwd=cwd, stdout=null)
                _, _, usage = os.wait4(child.pid, 0)
                child.returncode = 0  # reaped by wait4
                if round_ >= 2:
                    wall.append(time.perf_counter() - start)
                    cpu.append(usage.ru_utime + usage.ru_stime)
    return [(statistics.median(wall), statistics.median(cpu)) for wall, cpu in times]


def peak_kib(command, cwd, runs=5):
    sizes = []
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, check=False)
        sizes.append(int(done.stderr.strip().splitlines()[-1]))
    return statistics.median(sizes)


def clean(scratch):
    for f in os.listdir(scratch):
        if f != "veskar3x.dat":
            os.remove(os.path.join(scratch, f))


def outputs(scratch, list_path):
    """The files a run wrote, with their sizes, as the floor's list: in the
    order the run finished them, which the floor follows (on ext4 the time
    of a truncated file's close depends on what was written before it)."""
    names = [f for f in os.listdir(scratch) if f != "veskar3x.dat"]
    names.sort(key=lambda f: (os.stat(os.path.join(scratch, f)).st_mtime_ns, f))
    with open(list_path, "w") as out:
        for f in names:
            out.write(f"{f} {os.path.getsize(os.path.join(scratch, f))}\n")
    return ["@" + list_path]


def measure(build, command, wad, scratch, runs):
    """The run and its floor, taken in turn: (run s, floor s, peak KiB)."""
    clean(scratch)
    subprocess.run(command, cwd=scratch, stdout=subprocess.DEVNULL, check=False)
    floor = [os.path.join(build, "bench", "floor"), wad] + outputs(scratch, scratch + ".files")
    (run, _), (limit, _) = in_turn([command, floor], max(runs, 10), scratch)
    return run, limit, peak_kib(command, scratch)


def floor_check(build, wad, scratch, runs):
    """The floor against cat and dd (1 MiB writes) doing the same I/O, taken
    in turn, on the case whose files the scratch directory holds."""
    files = [line.split() for line in open(scratch + ".files")]
    script = f"cat {wad} >/dev/null" + "".join(
        f" && dd if=/dev/zero of={name} bs=1M count={size} iflag=count_bytes status=none" for name, size in files)
    floor = [os.path.join(build, "bench", "floor"), wad, "@" + scratch + ".files"]
    (limit, _), (tools, _) = in_turn([floor, ["/bin/sh", "-c", script]], max(runs, 10), scratch)
    return limit, tools


def main():
    build, inputs = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    programs = {"doom": os.path.join(build, "veskar"), "hexen": os.path.join(build, "veskarhx"),
                "udmf": os.path.join(build, "veskar"), "editor": os.path.join(build, "veskar")}
    scratch = tempfile.mkdtemp(prefix="veskar-bench-")
    shutil.copy(os.path.join(inputs, "veskar3x.dat"), scratch)

    cases = []
    for lumps in (1000, 40000, 400000):
        wad = os.path.join(inputs, f"lumps-{lumps}.wad")
        cases.append((f"{lumps} lumps, listing", "doom", wad, "/L", None))
        cases.append((f"{lumps} lumps, marker near end", "doom", wad, "MAP01", None))
    cases.append(("1000000 lumps, marker near end", "doom", os.path.join(inputs, "lumps-1000000.wad"), "MAP01", None))
    for layout in ("doom", "hexen", "udmf"):
        for things in (1000, 100000, 1000000):
            cases.append((f"{things} things, {layout}", layout, os.path.join(inputs, f"{layout}-{things}.wad"),
                          "MAP01", layout if layout != "udmf" else None))
    cases.append(("1000000 things, udmf as editors", "editor", os.path.join(inputs, "udmf-editor-1000000.wad"),
                  "MAP01", None))
    cases.append(("100000 things, 1 MB patch", "doom", os.path.join(inputs, "dehacked-100000.wad"), "MAP01", None))
    freedoom = "/usr/share/games/doom/freedoom2.wad"
    levels = freedoom if os.path.exists(freedoom) else os.path.join(inputs, "levels-32.wad")
    cases.append((f"all levels of {os.path.basename(levels)}", "doom", levels, "/A", None))
    for count in (1000, 20000):
        cases.append((f"all levels, {count} tiny levels", "doom", os.path.join(inputs, f"tiny-{count}.wad"), "/A", None))
    cases.append(("100000 actors, DECORATE in a PK3", "doom", os.path.join(inputs, "actors-100000.pk3"), "MAP01", None))
    cases.append(("100000 actors, DECORATE deflated", "doom", os.path.join(inputs, "actors-100000-deflated.pk3"), "MAP01",
                  None))

    print(f"{'case':34} {'run ms':>9} {'floor ms':>9} {'run/floor':>9} {'peak KiB':>9} {'omg ms':>9} {'omg/run':>8}")
    rows, checks = {}, []
    for name, layout, wad, level, omg in cases:
        command = [programs[layout], wad, level]
        run, limit, peak = measure(build, command, wad, scratch, runs)
        if name in ("1000000 things, doom", f"all levels of {os.path.basename(levels)}"):
            checks.append((name, floor_check(build, wad, scratch, runs)))
        alternative = None
        if omg:
            alternative = hyperfine([f"/usr/bin/python3 {HERE}/omgCounts.py {wad} {level} {omg}"],
                                    max(5, runs // 2), scratch)[0]
        rows[name] = (run, limit, peak)
        omg_text = f"{alternative * 1000:9.1f} {alternative / run:8.1f}" if alternative else f"{'':9} {'':8}"
        print(f"{name:34} {run * 1000:9.2f} {limit * 1000:9.2f} {run / limit:9.2f} {peak:9.0f} {omg_text}",
              flush=True)
    shutil.rmtree(scratch)
    os.remove(scratch + ".files")

    def ratio(name):
        return rows[name][0] / rows[name][1]

    def memory(large, small):
        return rows[large][2] - rows[small][2]

    print()
    for name, (limit, tools) in checks:
        print(f"floor: {name} {limit * 1000:.2f} ms, cat and dd doing the same I/O {tools * 1000:.2f} ms "
              f"(the floor no slower: {limit <= tools})")
    for layout in ("doom", "hexen"):
        print(f"{layout}: 1,000,000 things {ratio(f'1000000 things, {layout}'):.2f}x the floor (target <= 1.5), "
              f"100,000 things {ratio(f'100000 things, {layout}'):.2f}x (target <= 2); peak memory 1,000,000 - "
              f"100,000 things {memory(f'1000000 things, {layout}', f'100000 things, {layout}'):+.0f} KiB "
              f"(flat: within 256), 1,000,000 - 1,000 things "
              f"{memory(f'1000000 things, {layout}', f'1000 things, {layout}'):+.0f} KiB (the fixed buffers, "
              f"which a small level does not fill)")
    print(f"udmf: 1,000,000 things {ratio('1000000 things, udmf'):.2f}x the floor (target <= 5), as editors "
          f"write them {ratio('1000000 things, udmf as editors'):.2f}x (target <= 5); peak memory "
          f"1,000,000 - 1,000 things {memory('1000000 things, udmf', '1000 things, udmf'):+.0f} KiB "
          f"(target within 20,480)")
    # The patch's cost: the two runs taken in turn, run by run, so that a
    # drift of the machine falls on both alike (on a busy machine hyperfine's
    # one command after the other moves the ratio of two equal commands by 10 %).
    plain_wad, patched_wad = os.path.join(inputs, "doom-100000.wad"), os.path.join(inputs, "dehacked-100000.wad")
    scratch = tempfile.mkdtemp(prefix="veskar-bench-")
    shutil.copy(os.path.join(inputs, "veskar3x.dat"), scratch)
    (patched, patched_cpu), (plain, plain_cpu) = in_turn(
        [[programs["doom"], patched_wad, "MAP01"], [programs["doom"], plain_wad, "MAP01"]], runs * 40, scratch)
    shutil.rmtree(scratch)
    print(f"patch: 100,000 things with a 1 MB DEHACKED patch {patched / plain:.2f}x the same level without "
          f"(target <= 1.1; processor time {patched_cpu / plain_cpu:.2f}x), median of {runs * 40} runs taken in turn")
    growth = memory('all levels, 20000 tiny levels', 'all levels, 1000 tiny levels')
    print(f"all levels: {ratio(f'all levels of {os.path.basename(levels)}'):.2f}x the floor (target <= 1.25); "
          f"peak memory 20,000 - 1,000 tiny levels {growth:+.0f} KiB ({growth * 1024 / 19000:.0f} bytes a level)")
    print(f"listing: 400,000 lumps {ratio('400000 lumps, listing'):.2f}x the floor (target <= 2); peak memory "
          f"400,000 - 1,000 lumps {memory('400000 lumps, listing', '1000 lumps, listing'):+.0f} KiB; a lookup's "
          f"peak memory 1,000,000 - 1,000 lumps "
          f"{memory('1000000 lumps, marker near end', '1000 lumps, marker near end'):+.0f} KiB (flat: within 256)")
    actors = os.path.join(inputs, "actors-100000.pk3")
    text_kib = os.path.getsize(actors) / 1024
    print(f"actors: 100,000 DECORATE actors {ratio('100000 actors, DECORATE in a PK3'):.2f}x the floor of reading "
          f"the PK3 (target <= 10); peak memory {rows['100000 actors, DECORATE in a PK3'][2]:.0f} KiB, the text's "
          f"size + {rows['100000 actors, DECORATE in a PK3'][2] - text_kib:.0f} KiB (target <= + 16384)")
    deflated_cost(build, inputs, programs["doom"], runs)
    pk3_cost(build, inputs, programs["doom"], runs)


def deflated_cost(build, inputs, program, runs):
    """A deflated text lump's cost: the run on the actors' PK3 with its DECORATE
    deflated against the same with it stored, taken in turn, and zlib's time
    to inflate that entry, in-process."""
    scratch = tempfile.mkdtemp(prefix="veskar-bench-")
    shutil.copy(os.path.join(inputs, "veskar3x.dat"), scratch)
    stored, deflated = os.path.join(inputs, "actors-100000.pk3"), os.path.join(inputs, "actors-100000-deflated.pk3")
    (deflated_wall, _), (stored_wall, _) = in_turn([[program, deflated, "MAP01"], [program, stored, "MAP01"]],
                                                   runs * 2, scratch)
    speed = subprocess.run([os.path.join(build, "bench", "inflateSpeed"), os.path.join(inputs, "actors-100000.deflate"),
                            str(runs + 1)], check=True, capture_output=True, text=True).stdout.split()
    ours_ms, zlib_ms = float(speed[3]), float(speed[6])
    extra = (deflated_wall - stored_wall) * 1000
    print(f"deflated text: the DECORATE deflated {deflated_wall * 1000:.1f} ms, stored {stored_wall * 1000:.1f} ms: "
          f"{extra:+.1f} ms, {extra / zlib_ms:.2f}x zlib's inflate of it ({zlib_ms:.1f} ms; ours {ours_ms:.1f} ms; "
          f"target <= 1.5), median of {runs * 2} runs taken in turn")
    shutil.rmtree(scratch)


def pk3_cost(build, inputs, program, runs):
    """The PK3's cost: the 1,000,000-thing UDMF level as maps/MAP01.wad deflated
    in a PK3 against the same WAD, the two taken in turn; zlib's time to
    inflate that entry and ours, in-process, taken in turn too; and the peak
    memory of a PK3 run against the WAD run's, for that entry and one of 1 GiB."""
    scratch = tempfile.mkdtemp(prefix="veskar-bench-")
    shutil.copy(os.path.join(inputs, "veskar3x.dat"), scratch)
    wad, pk3 = os.path.join(inputs, "udmf-1000000.wad"), os.path.join(inputs, "udmf-1000000.pk3")
    (pk3_wall, _), (wad_wall, _) = in_turn([[program, pk3, "MAP01"], [program, wad, "MAP01"]], runs * 2, scratch)
    speed = subprocess.run([os.path.join(build, "bench", "inflateSpeed"),
                            os.path.join(inputs, "udmf-1000000.deflate"), str(runs + 1)],
                           check=True, capture_output=True, text=True).stdout.split()
    ours_ms, zlib_ms = float(speed[3]), float(speed[6])
    extra = (pk3_wall - wad_wall) * 1000
    print(f"inflate: ours {ours_ms:.1f} ms, zlib {zlib_ms:.1f} ms on the entry's 165 MB: {zlib_ms / ours_ms:.2f}x "
          f"zlib's speed (target >= 0.67)")
    print(f"pk3: 1,000,000 things of UDMF deflated in a PK3 {pk3_wall * 1000:.0f} ms, the WAD {wad_wall * 1000:.0f} ms: "
          f"{extra:+.0f} ms, {extra / zlib_ms:.2f}x zlib's time to inflate the entry (target <= 1.5), "
          f"median of {runs * 2} runs taken in turn")
    for name, entry in (("the 165 MB entry", "udmf-1000000"), ("an entry of 1 GiB", "big")):
        grow = peak_kib([program, os.path.join(inputs, entry + ".pk3"), "MAP01"], scratch, 3) - \
            peak_kib([program, os.path.join(inputs, entry + ".wad"), "MAP01"], scratch, 3)
        print(f"pk3: peak memory of {name} {grow:+.0f} KiB over the WAD run's (target <= 4096)")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
