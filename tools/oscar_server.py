#!/usr/bin/env python3
"""Runs the local OSCAR server: an authorization port and a session port on loopback, with
accounts from a JSON file. It stops on SIGINT/SIGTERM, when its parent process ends, or
after --lifetime seconds. See tools/README.md."""
import argparse
import json
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from oscar import OscarServer  # noqa: E402
from oscar.control import ControlPort  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--accounts", default=os.path.join(HERE, "demo_accounts.json"),
                   help="accounts JSON file (default: the demo accounts)")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on")
    p.add_argument("--auth-port", type=int, default=5190, help="authorization port (0: any free)")
    p.add_argument("--session-port", type=int, default=5191, help="session port (0: any free)")
    p.add_argument("--advertise-host", help="host named in login replies (default: --host)")
    p.add_argument("--control-port", type=int, help="JSON control port on loopback (0: any free)")
    p.add_argument("--ready-file", help="write the chosen ports here as JSON once listening")
    p.add_argument("--keepalive", type=float, default=0, help="seconds between keep-alive frames (0: none)")
    p.add_argument("--animate", action="store_true", help="run the bots' status schedules")
    p.add_argument("--lifetime", type=float, default=0, help="stop after this many seconds (0: never)")
    p.add_argument("--no-parent-watch", action="store_true", help="keep running when the parent ends")
    p.add_argument("--quiet", action="store_true", help="no event log on stderr")
    return p.parse_args(argv)


def write_ready(path, info):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(info, f)
    os.replace(tmp, path)


def main(argv=None):
    args = parse_args(argv)
    server = OscarServer(args.accounts, host=args.host, auth_port=args.auth_port,
                         session_port=args.session_port, advertise_host=args.advertise_host,
                         keepalive=args.keepalive or None, animate=args.animate,
                         log=None if args.quiet else sys.stderr, record_limit=100000)
    server.start()
    control = ControlPort(server, port=args.control_port) if args.control_port is not None else None
    info = {"host": args.host, "auth_port": server.auth_port, "session_port": server.session_port,
            "control_port": control.port if control else None, "pid": os.getpid()}
    print(json.dumps(info), flush=True)
    if args.ready_file:
        write_ready(args.ready_file, info)

    stop = threading.Event()
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: stop.set())
    parent = os.getppid()
    deadline = time.monotonic() + args.lifetime if args.lifetime else None
    while not stop.wait(0.5):
        if not args.no_parent_watch and os.getppid() != parent:
            break
        if deadline and time.monotonic() > deadline:
            break
    if control:
        control.stop()
    server.stop()
    if args.ready_file:
        try:
            os.remove(args.ready_file)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
