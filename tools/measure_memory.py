#!/usr/bin/env python3
"""Tovi's private memory with a large contact list, under Wine.

Writes an accounts file whose user has CONTACTS buddies (half of them online), starts the
local OSCAR server (tools/oscar_server.py) on free ports, points Tovi's settings in the
measurement prefix at it, and lets tools/measure_memory.cpp bring a minimal window program,
Tovi just started, and Tovi signed on with every row shown and every online picture applied
to a steady state. At each, the process's private memory is read from /proc (Private_Clean +
Private_Dirty of smaps_rollup: what the process alone holds, Wine's own share included;
Wine reports other processes' PrivateUsage as 0), beside the working set Windows reports.
Run by hand:  python3 tools/measure_memory.py [--build build/win32] [--contacts 1000]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_common import (ROOT, WINE_RUN, Display, built, process_memory, stop_wine, unmanaged_windows,  # noqa: E402
                            windows_path, wine_env)

USER, PASSWORD = 30001, "measure"
FIRST_CONTACT = 40001


def accounts(contacts):
    buddies = [{"uin": FIRST_CONTACT + i, "id": 0x0100 + i, "group": 1, "nickname": f"Contact {i + 1:04d}"}
               for i in range(contacts)]
    others = [{"uin": FIRST_CONTACT + i, "password": "secret", "nickname": f"Contact {i + 1:04d}",
               **({"bot": {"status": "online"}} if i % 2 == 0 else {})} for i in range(contacts)]
    me = {"uin": USER, "password": PASSWORD, "nickname": "Measure",
          "list": {"groups": [{"id": 1, "name": "Everyone"}], "buddies": buddies}}
    return {"accounts": [me] + others}


def start_server(accounts_path, ready_path):
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "oscar_server.py"), "--accounts",
                               accounts_path, "--auth-port", "0", "--session-port", "0", "--ready-file",
                               ready_path, "--quiet"], stdout=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(ready_path):
            with open(ready_path) as f:
                return server, json.load(f)
        time.sleep(0.1)
    server.terminate()
    raise SystemExit("the OSCAR server did not start")


def private_bytes(prefix, exe):
    """Private memory of the process running `exe` in this Wine prefix, from /proc."""
    memory = process_memory(prefix, exe)
    if memory is None:
        raise SystemExit(f"no process of {os.path.basename(exe)} found in {prefix}")
    return memory[1]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build", "win32"), help="the win32 build tree")
    p.add_argument("--contacts", type=int, default=1000, help="buddies on the list")
    args = p.parse_args()
    tovi = built(args.build, "app", "Tovi.exe")
    minimal = built(args.build, "tools", "measure_startup_minimal.exe")
    probe = built(args.build, "tools", "measure_memory.exe")
    online = (args.contacts + 1) // 2
    prefix = wine_env(args.build)["WINEPREFIX"]
    programs = {"minimal": minimal, "tovi-offline": tovi, "tovi-online": tovi}

    figures, failure = {}, []
    with tempfile.TemporaryDirectory() as scratch, Display():
        accounts_path = os.path.join(scratch, "accounts.json")
        with open(accounts_path, "w") as f:
            json.dump(accounts(args.contacts), f)
        unmanaged_windows(args.build, tovi, minimal)
        server, info = start_server(accounts_path, os.path.join(scratch, "ready.json"))
        try:
            # The list's lines: the contacts under the header of their one group.
            run = subprocess.Popen([WINE_RUN, probe, windows_path(minimal), windows_path(tovi), str(USER), PASSWORD,
                                    str(info["auth_port"]), str(args.contacts + 1), str(online)],
                                   env=wine_env(args.build), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            for line in run.stdout:
                word, *rest = line.split()
                if word != "measure":
                    failure.append(line.rstrip())
                    continue
                what, *fields = rest
                figures[what] = {k: int(v) for k, v in (f.split("=") for f in fields)}
                figures[what]["private"] = private_bytes(prefix, programs[what])
                run.stdin.write("go\n")
                run.stdin.flush()
            code = run.wait()
        finally:
            server.terminate()
            server.wait()
            stop_wine(args.build)
    if code != 0 or len(figures) != len(programs):
        raise SystemExit("the probe failed:\n" + "\n".join(failure))
    labels = {"minimal": "minimal window program", "tovi-offline": "Tovi, started, offline",
              "tovi-online": f"Tovi, {args.contacts} contacts ({online} online)"}
    print(f"{'':40} {'private':>10} {'working set':>12} {'peak w. set':>12}   KiB")
    for what, label in labels.items():
        m = figures[what]
        print(f"{label:40} {m['private'] // 1024:10} {m['working_set'] // 1024:12} {m['peak_working_set'] // 1024:12}")
    extra = figures["tovi-online"]["private"] - figures["tovi-offline"]["private"]
    print(f"signed on with the list: {extra // 1024} KiB more private memory, {extra / args.contacts:.0f} bytes a contact")


if __name__ == "__main__":
    main()
