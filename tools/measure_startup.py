#!/usr/bin/env python3
"""Start-up of Tovi.exe against a minimal Win32 program built the same way, under a warm Wine.

Both programs are started RUNS times, alternately, by one timer program that stays running
(so Wine stays warm); the first start of each is a warm-up and not counted. For every start
it takes the milliseconds from CreateProcess to the first visible window ("shown") and to
the first wait for input with that window up ("idle"), and prints the median, mean, min and
max of each, and Tovi's median as a multiple of the minimal program's. Both programs' windows
are unmanaged (see measure_common.unmanaged_windows).
Run by hand:  python3 tools/measure_startup.py [--build build/win32] [--runs 30]
"""
import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_common import ROOT, Display, built, run_wine, stop_wine, unmanaged_windows, windows_path  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build", "win32"), help="the win32 build tree")
    p.add_argument("--runs", type=int, default=30, help="counted starts of each program")
    args = p.parse_args()
    tovi = built(args.build, "app", "Tovi.exe")
    minimal = built(args.build, "tools", "measure_startup_minimal.exe")
    timer = built(args.build, "tools", "measure_startup.exe")

    with Display():
        unmanaged_windows(args.build, tovi, minimal)
        code, lines = run_wine(args.build, timer, str(args.runs + 1), windows_path(minimal), windows_path(tovi))
        stop_wine(args.build)
    if code != 0:
        raise SystemExit("the timer failed:\n" + "\n".join(lines))

    figures = {}
    for line in lines:
        word, program, shown, idle = line.split()
        if word == "start":
            figures.setdefault(program, []).append((float(shown), float(idle)))
    names = {windows_path(minimal): "minimal", windows_path(tovi): "Tovi.exe"}
    medians = {}
    print(f"{'program':10} {'':5} {'median':>8} {'mean':>8} {'min':>8} {'max':>8}   ms, {args.runs} starts each")
    for program, runs in figures.items():
        runs = runs[1:]  # the first start warms Wine up
        for column, label in ((0, "shown"), (1, "idle")):
            values = [r[column] for r in runs]
            medians[(names[program], label)] = statistics.median(values)
            print(f"{names[program]:10} {label:5} {statistics.median(values):8.1f} {statistics.mean(values):8.1f} "
                  f"{min(values):8.1f} {max(values):8.1f}")
    for label in ("shown", "idle"):
        ratio = medians[("Tovi.exe", label)] / medians[("minimal", label)]
        print(f"ratio Tovi.exe / minimal, {label}: {ratio:.2f}")


if __name__ == "__main__":
    main()
