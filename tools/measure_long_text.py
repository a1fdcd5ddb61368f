#!/usr/bin/env python3
"""Measures how long the real Tovi.exe under Wine takes to show one long received text: signs
on to the local server, sends texts of growing length (ASCII words, one ASCII word, two-byte
UTF-8 letters), each from a sender of its own, and prints for each the seconds until its
conversation window holds the whole text.

    tools/measure_long_text.py [--build build/win32] [--sizes 1000,5000,20000] [--timeout 300]
                               [--display :110]

The build folder is a win32 tree with Tovi.exe and the end-to-end driver built; the run keeps
its Wine prefix in <build>/measure-e2e. Without --display a virtual X display is started."""
import argparse
import os
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))


def texts(size):
    """(what, text) pairs of about `size` bytes each on the wire."""
    words = "".join(" " if i % 10 == 9 else chr(97 + i % 26) for i in range(size))
    word = "".join(chr(97 + i % 26) for i in range(size))
    return [("ASCII words", words), ("one ASCII word", word), ("UTF-8 letters", "\u00fc" * (size // 2))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win32"), help="win32 build folder")
    parser.add_argument("--sizes", default="1000,5000,20000", help="text sizes in bytes, comma-separated")
    parser.add_argument("--timeout", type=float, default=300, help="seconds to wait for one text")
    parser.add_argument("--display", help="a running X display to use (e.g. :110)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.update(TOVI_EXE=os.path.join(build, "app", "Tovi.exe"),
                      TOVI_E2E_DRIVER=os.path.join(build, "tests", "e2e", "tovi_e2e_driver.exe"),
                      TOVI_E2E_DIR=os.path.join(build, "measure-e2e"))  # not the tests' prefixes
    if args.display:
        os.environ["TOVI_E2E_DISPLAY"] = args.display

    import harness
    from oscar import OscarServer
    from people import ME, ME_NICK, ME_PASSWORD, account

    sizes = [int(s) for s in args.sizes.split(",")]
    runs = [(size, what, text) for size in sizes for what, text in texts(size)]
    senders = [2020000 + i for i in range(len(runs))]
    accounts = [account(ME, ME_PASSWORD, ME_NICK)] + [account(u, nickname=str(u), status="online") for u in senders]
    server = OscarServer(accounts).start()
    tovi = harness.Tovi(harness.Rig.get(), "a")
    try:
        tovi.start(ME, ME_PASSWORD, server.auth_port)
        tovi.sign_on(server, ME)
        print(f"{'bytes':>7}  {'text':<16} {'seconds':>8}")
        for sender, (size, what, text) in zip(senders, runs):
            begun = time.monotonic()
            server.send_text(ME, sender, text, charset=0)
            try:
                window = tovi.wait_message_window(sender, timeout=args.timeout)
                expected = f"{sender}:\n{text}\n"
                harness.wait_for(lambda: harness.shown_in_short_paragraphs(tovi.history(window), expected),
                                 args.timeout, "the text")
            except AssertionError:
                print(f"{len(text.encode()):>7}  {what:<16} not shown within {args.timeout:.0f} s", flush=True)
                break  # the window is still busy with it: later figures would mean nothing
            print(f"{len(text.encode()):>7}  {what:<16} {time.monotonic() - begun:>8.2f}", flush=True)
    finally:
        tovi.stop()
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
