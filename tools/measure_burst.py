#!/usr/bin/env python3
"""Measures Tovi under a burst of messages: runs the end-to-end burst scenario
(tests/e2e/test_load.py) with many messages per sender and prints its figures: how long the
whole burst took to be shown, messages per second, and the longest time the user-interface
thread did not answer. With --backlog N it runs the backlog scenario instead: N texts from one
contact and then one from another, in one write, and prints when each was shown.

    tools/measure_burst.py [--build build/win32] [--per-sender 100] [--display :110]
    tools/measure_burst.py --backlog 200
    tools/measure_burst.py --backlog 2000

The build folder is a win32 tree with Tovi.exe and the end-to-end driver built. Without
--display the scenario starts an X display of its own."""
import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SCENARIO = "test_load.LoadTest.test_burst_from_a_hundred_senders_shows_every_text_in_its_window"
BACKLOG_SCENARIO = "test_load.LoadTest.test_backlog_from_one_contact_then_a_text_from_another_shows_both_whole"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win32"), help="win32 build folder")
    parser.add_argument("--per-sender", type=int, default=100, help="messages from each of the 100 senders")
    parser.add_argument("--backlog", type=int, help="run the backlog scenario with this many texts instead")
    parser.add_argument("--display", help="a running X display to use (e.g. :110)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    env = dict(os.environ, TOVI_EXE=os.path.join(build, "app", "Tovi.exe"),
               TOVI_E2E_DRIVER=os.path.join(build, "tests", "e2e", "tovi_e2e_driver.exe"),
               TOVI_E2E_DIR=os.path.join(build, "e2e"), TOVI_BURST_PER_SENDER=str(args.per_sender),
               PYTHONDONTWRITEBYTECODE="1")
    if args.display:
        env["TOVI_E2E_DISPLAY"] = args.display
    scenario, name = SCENARIO, "burst"
    if args.backlog:
        scenario, name = BACKLOG_SCENARIO, "backlog"
        env["TOVI_BACKLOG"] = str(args.backlog)
    figures = os.path.join(build, "e2e", name + ".json")
    if os.path.exists(figures):
        os.remove(figures)
    run = subprocess.run([sys.executable, "-m", "unittest", scenario], cwd=os.path.join(ROOT, "tests", "e2e"),
                         env=env)
    if run.returncode != 0 or not os.path.exists(figures):
        print(f"the {name} scenario failed; no figures", file=sys.stderr)
        return 1
    with open(figures) as f:
        print(json.dumps(json.load(f), indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
