#!/usr/bin/env python3
"""Measures the memory of one conversation window under many texts: runs the end-to-end memory
scenario (tests/e2e/test_load.py) with 20,000 short texts and then 113 long ones (about 60,000
characters each) from one contact, and prints Tovi's working set and private memory signed on,
after the short texts and after the long ones, and how much of the conversation the window
still shows; it says whether the working set stayed under 64 MiB.

    tools/measure_conversation_memory.py [--build build/win32] [--texts 20000] [--long-texts 113] [--display :110]
"""
import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SCENARIO = "test_load.LoadTest.test_many_texts_in_one_window_keep_its_memory_bounded"
LIMIT = 64 << 20


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win32"), help="win32 build folder")
    parser.add_argument("--texts", type=int, default=20000, help="short texts")
    parser.add_argument("--long-texts", type=int, default=113, help="long texts after them")
    parser.add_argument("--display", help="a running X display to use (e.g. :110)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    env = dict(os.environ, TOVI_EXE=os.path.join(build, "app", "Tovi.exe"),
               TOVI_E2E_DRIVER=os.path.join(build, "tests", "e2e", "tovi_e2e_driver.exe"),
               TOVI_E2E_DIR=os.path.join(build, "e2e"), TOVI_MEMORY_TEXTS=str(args.texts),
               TOVI_MEMORY_LONG_TEXTS=str(args.long_texts), PYTHONDONTWRITEBYTECODE="1")
    if args.display:
        env["TOVI_E2E_DISPLAY"] = args.display
    figures = os.path.join(build, "e2e", "memory.json")
    if os.path.exists(figures):
        os.remove(figures)
    run = subprocess.run([sys.executable, "-m", "unittest", SCENARIO], cwd=os.path.join(ROOT, "tests", "e2e"), env=env)
    if run.returncode != 0 or not os.path.exists(figures):
        print("the memory scenario failed; no figures", file=sys.stderr)
        return 1
    with open(figures) as f:
        result = json.load(f)
    print(f"{'':22} {'working set':>12} {'private':>10}   MiB   shown characters")
    phases = [p for p in ("signed_on", "after_short_texts", "after_long_texts") if p in result]
    for phase in phases:
        m = result[phase]
        print(f"{phase:22} {m['working_set'] / (1 << 20):12.1f} {m['private'] / (1 << 20):10.1f}"
              f"         {m.get('shown_characters', '')}")
    worst = max(result[p]["working_set"] for p in phases)
    print(f"{result['short_texts']} short and {result['long_texts']} long texts: the working set "
          f"{'stayed under' if worst < LIMIT else 'went over'} 64 MiB ({worst / (1 << 20):.1f} MiB at most)")
    return 0 if worst < LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
