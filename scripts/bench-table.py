#!/usr/bin/env python3
"""Runs every benchmark program (bench_*) of a build's program folder and prints one table: for each action the
program's own code path beside plain SQLite on the same file, in milliseconds, with their ratio.

usage: bench-table.py <program folder> [scale]   (YKYF_BENCH_DB names the hospital database; the reports are kept
in bench-results-<scale>/ beside the program folder, YKYF_BENCH_TABLE_ONLY=1 prints the table of the last run again, and
YKYF_BENCH_SKIP=bench_Trace,… leaves the named programs out)

With YKYF_BENCH_SERVER naming the folder of a running scripts/pg-test-cluster, the program works on that database
server (plain SQLite still on the file); the reports go to bench-results-server/, the programs that only concern
the file (its upgrade) are left out, and the goals are judged on wall-clock time, since the program's CPU time no
longer holds the database's work.
"""
import json
import os
import re
import subprocess
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
# programs run a second time on the older file, upgraded by their own opening: the first session after an upgrade
AFTER_UPGRADE = {"bench_Saves"}
# programs about the database file alone
FILE_ONLY = {"bench_Upgrade", "bench_Trace", "bench_SavePlans"}
SERVER = bool(os.environ.get("YKYF_BENCH_SERVER"))
# counters some benchmarks report beside their times, printed under the table: the longest time the first opening
# of an older file left its progress window without a report, and its bar without moving, the size of the file it upgraded against the older
# one, the program's peak memory over a working session, the most rows one save statement walked
COUNTERS = {
    "longest_silence_ms": lambda v: f"longest silence of the first opening: {v / 1000:.2f} s",
    "longest_still_ms": lambda v: f"longest time its bar stood still (told, window painting): {v / 1000:.2f} s",
    "size_ratio": lambda v: f"size of the upgraded file: {v:.2f} x the older file's",
    "peak_mb": lambda v: f"peak memory of the program's process: {v:.0f} MB",
    "most_steps": lambda v: f"most rows walked by one save statement (virtual machine steps): {v:.0f}",
}
# actions that open a window or show a list with its totals line (the first screen and the totals)
WINDOWS = ("opening", "screen", "totals", "view", "ledger", "paymentquery", "stockcard", "statisticsyearrun",
           "batchdetail", "detail")


def run(folder, keep):
    """Runs the programs (unless YKYF_BENCH_TABLE_ONLY is set) keeping each one's JSON report in `keep`, then
    reads every report there."""
    os.makedirs(keep, exist_ok=True)
    programs = sorted(n for n in os.listdir(folder)
                      if n.startswith("bench_") and os.access(os.path.join(folder, n), os.X_OK))
    runs = []  # (program, report name, environment, suffix of its actions)
    skipped = set(os.environ.get("YKYF_BENCH_SKIP", "").split(","))
    for name in programs:
        if (SERVER and name in FILE_ONLY) or name in skipped:
            continue
        runs.append((name, name, {}, ""))
        if name in AFTER_UPGRADE and not SERVER:
            runs.append((name, name + "-after-upgrade", {"YKYF_BENCH_AFTER_UPGRADE": "1"}, " after upgrade"))
    for name, report_name, env, _ in runs:
        if os.environ.get("YKYF_BENCH_TABLE_ONLY"):
            break
        print(f"running {report_name} …", file=sys.stderr, flush=True)
        subprocess.run([os.path.join(folder, name), f"--benchmark_out={os.path.join(keep, report_name)}.json",
                        "--benchmark_out_format=json"], check=True, stdout=sys.stderr, env={**os.environ, **env})
    results = {}
    order = []
    notes = []  # (action, what) of counters and failures, printed under the table
    for _, report_name, _, suffix in runs:
        path = os.path.join(keep, report_name + ".json")
        if not os.path.exists(path):
            continue
        report = json.load(open(path))
        for b in report["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            label = b["name"].split("/")[0] + suffix
            if b.get("error_occurred"):
                notes.append((label, "FAILED: " + b.get("error_message", "")))
                continue
            for counter, text in COUNTERS.items():
                if counter in b:
                    notes.append((label, text(b[counter])))
            unit = UNITS[b.get("time_unit", "ns")]
            ms = (b["real_time"] * unit, b["cpu_time"] * unit)
            name = re.sub(r"/(iterations|min_time|min_warmup_time|min warmup time|real_time):[^/]*|/process_time", "", b["name"])
            # pairs are named X_program / X_plain, or X / XPlain (arguments may follow after a slash)
            base, slash, args = name.partition("/")
            action, _, side = base.rpartition("_")
            if side not in ("program", "plain"):
                if base.endswith("Plain"):
                    action, side = base[:-len("Plain")], "plain"
                else:
                    action, side = base, "program"
            action += slash + args + suffix
            action = action.replace("_", " ")
            if action not in results:
                results[action] = {}
                order.append(action)
            results[action][side] = ms
    return order, results, notes


def goal(action, ms, ratio):
    """The goals: a keystroke search within 5 ms, a window's first screen and totals within 100 ms, no action
    above twice its plain formulation. Judged on CPU time, which a busy machine does not inflate (on the server on
    wall-clock time)."""
    over = []
    name = action.lower()
    # beside a server, plain SQLite on the file is a reference, not a goal
    if ratio is not None and ratio > 2.0 and not SERVER:
        over.append("> 2x plain")
    if "search" in name and ms > 5.0:
        over.append("> 5 ms")
    if "search" not in name and any(w in name for w in WINDOWS) and ms > 100.0:
        over.append("> 100 ms")
    return "; ".join(over) if over else "ok"


def main():
    folder = sys.argv[1]
    scale = sys.argv[2] if len(sys.argv) > 2 else "?"
    keep = ("bench-results-server" if SERVER else "bench-results") + f"-{scale}"
    order, results, notes = run(folder, os.path.join(os.path.dirname(os.path.abspath(folder)), keep))
    print(f"\nHospital database at scale {scale} ({os.environ.get('YKYF_BENCH_DB', 'temporary file')})"
          + (", the program on a PostgreSQL server on this machine, plain SQLite on the file" if SERVER else "") + "\n")
    print("Wall-clock time, and the CPU time of the benchmark's own thread (waits for the disk and for other"
          " programs on the machine excluded); ratio = program / plain SQLite.\n")
    judged = "wall" if SERVER else "CPU"
    print(f"| action | program (ms) | plain SQLite (ms) | ratio | program CPU (ms) | plain CPU (ms) | CPU ratio | goal ({judged}) |")
    print("|---|---:|---:|---:|---:|---:|---:|---|")
    cell = lambda v: f"{v:.3f}" if v is not None else ""
    share = lambda a, b: a / b if a is not None and b else None
    for action in order:
        r = results[action]
        program, plain = r.get("program"), r.get("plain")
        wall = share(program and program[0], plain and plain[0])
        cpu = share(program and program[1], plain and plain[1])
        print(f"| {action} | {cell(program and program[0])} | {cell(plain and plain[0])} | {cell(wall)} | "
              f"{cell(program and program[1])} | {cell(plain and plain[1])} | {cell(cpu)} | "
              f"{goal(action, program[0 if SERVER else 1] if program else 0.0, wall if SERVER else cpu)} |")
    if notes:
        print()
        for action, what in notes:
            print(f"- {action}: {what}")


if __name__ == "__main__":
    main()
