"""Much at once, as the real program meets it: megabytes of frames written a mebibyte at a
time, a burst of messages from a hundred senders, and a backlog from one contact followed by
one text from another, every text shown in its sender's window and none lost. During the
burst the user-interface thread is asked for an answer over and over; the longest wait is
measured and reported, and so are the times at which the backlog and the other text were
shown (not judged: timing is no pass or fail).

A last scenario sends one window many short texts and then long ones and reads the program's
memory after each (reported, not judged), and that the window keeps only its most recent part.

TOVI_BURST_PER_SENDER sets the burst's messages per sender (default 3; tools/measure_burst.py
runs 100, ten thousand in all); TOVI_BACKLOG the backlog's texts (default 200);
TOVI_MEMORY_TEXTS and TOVI_MEMORY_LONG_TEXTS the memory scenario's short and long texts
(default 2000 and 10; tools/measure_conversation_memory.py runs 20,000 and 113)."""
import json
import os
import sys
import threading
import time
import unittest

import harness
import rig
import screen
from measure_common import process_memory
from oscar import Flap
from people import ME, ME_NICK, ME_PASSWORD, account

SENDERS = [2020100 + i for i in range(100)]
# Half of them are on the list (their windows take the contact's name), half are strangers.
LISTED = SENDERS[:50]
WM_NULL = 0x0000
PIECE = 1 << 20
# How far into a message frame each mebibyte write ends: one byte into the FLAP header, one
# byte short of its end, right after it, right after the SNAC header, and near the text.
PIECE_ENDS = (1, 5, 6, 16, 90)
GAP = 200000            # bytes of filler frames between two messages
MIN_FRAME = 16          # a FLAP header and a SNAC header
MAX_FRAME = 6 + 0xFFFF


def name(uin):
    return f"Friend {SENDERS.index(uin):02d}" if uin in LISTED else str(uin)


ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(u, 0x0200 + i, name(u)) for i, u in enumerate(LISTED)])] + \
    [account(u, nickname=f"Sender {i:02d}", status="online") for i, u in enumerate(SENDERS)]


def fillers(size):
    """Frames of `size` bytes in all (at least MIN_FRAME) that the program has no use for: rate
    information it never asks for."""
    sizes = [MAX_FRAME] * (size // MAX_FRAME) + ([size % MAX_FRAME] if size % MAX_FRAME else [])
    if sizes[-1] < MIN_FRAME:   # too short for a frame: take it out of the one before
        sizes[-2:] = [sizes[-2] + sizes[-1] - MIN_FRAME, MIN_FRAME]
    return [Flap(2, bytes.fromhex("00010007000000000000") + bytes(n - MIN_FRAME)) for n in sizes]


def sparingly(probe, every=0.5):
    """probe, looking at most once every `every` seconds (in between it answers "not yet"): one
    look at a hundred windows asks the busy user-interface thread for the text of each."""
    last = [0.0]

    def look():
        if time.monotonic() - last[0] < every:
            return None
        last[0] = time.monotonic()
        return probe()
    return look


def expected_history(uin, texts):
    return "".join(f"{name(uin)}:\n{text}\n" for text in texts)


class Stalls:
    """Asks the user-interface thread for an answer (WM_NULL to the main window) over and over
    from a driver of its own, and keeps the longest wait."""

    def __init__(self, prefix, window):
        self.driver = rig.Driver(prefix)
        self.window = window
        self.longest = 0.0
        self.probes = 0
        self.unanswered = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            asked = time.monotonic()
            try:
                self.driver.call("send", self.window, WM_NULL, 0, 0)
            except rig.DriverError:
                self.unanswered += 1   # no answer within the driver's own time-out
            self.longest = max(self.longest, time.monotonic() - asked)
            self.probes += 1

    def stop(self):
        self._stop.set()
        self._thread.join(30)
        self.driver.stop()


class LoadTest(harness.TestCase):
    ACCOUNTS = ACCOUNTS

    def signed_on(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        harness.wait_for(lambda: len(t.contacts()) == len(LISTED), what="the listed senders' rows")
        return t

    def assert_histories(self, t, sent):
        """One window for each sender, holding exactly its texts in order."""
        windows = {}
        for w in t.message_windows():
            self.assertNotIn(w["dialog_user"], windows, f"two windows for {w['dialog_user']}")
            windows[w["dialog_user"]] = w
        self.assertEqual(sorted(windows), sorted(sent))
        for uin, texts in sent.items():
            self.assertEqual(windows[uin]["text"], name(uin))
            self.assertEqual(t.history(windows[uin]), expected_history(uin, texts), f"window of {uin}")

    def test_megabytes_written_a_mebibyte_at_a_time_lose_no_frame(self):
        t = self.signed_on()
        senders = SENDERS[48:52]   # two on the list, two strangers
        sent = {u: [] for u in senders}
        frames, at, ends = [], 0, [PIECE * (j + 1) - offset for j, offset in enumerate(PIECE_ENDS)]
        # Fillers put each write's end where PIECE_ENDS says inside the message that follows.
        for k in range(1000):
            uin = senders[k % len(senders)]
            text = f"frame {k:03d}"
            message = self.server.text_message(uin, text)
            size = 6 + len(message.payload)
            if ends and ends[0] - at - GAP - size < MIN_FRAME:
                gap = ends.pop(0) - at
            else:
                gap = GAP
            frames += fillers(gap) + [message]
            sent[uin].append(text)
            at += gap + size
            if not ends:
                break
        # The last write holds the rest of the last message.
        self.server.send(ME, *frames, pieces=[PIECE] * len(PIECE_ENDS), delay=0.2)
        window = t.wait_message_window(uin, timeout=60)
        t.wait_history(window, expected_history(uin, sent[uin]), timeout=60)
        self.assert_histories(t, sent)

    def test_backlog_from_one_contact_then_a_text_from_another_shows_both_whole(self):
        count = int(os.environ.get("TOVI_BACKLOG", "200"))
        t = self.signed_on()
        chatty, other = LISTED[0], SENDERS[-1]
        # Lines of words, of lengths up to several hundred bytes, so that a batch has texts to
        # cut if it would.
        backlog = [f"backlog {k:05d}" + " talk" * (k * 37 % 80) for k in range(count)]
        frames = [self.server.text_message(chatty, text) for text in backlog]
        frames.append(self.server.text_message(other, "and one from me"))
        wanted = {chatty: expected_history(chatty, backlog), other: expected_history(other, ["and one from me"])}
        shown, histories = {}, {}
        begun = time.monotonic()
        self.server.send(ME, *frames)   # one write

        def both_shown():
            # Each look asks the busy user-interface thread, and its answer comes as soon as
            # the thread is free: the window list until both windows are there, then only
            # the history texts, looked at again at once.
            if len(histories) < len(wanted):
                for w in t.message_windows():
                    if w["dialog_user"] in wanted and w["dialog_user"] not in histories:
                        histories[w["dialog_user"]] = t.control(w["hwnd"], harness.HISTORY_ID)["hwnd"]
            for uin, history in histories.items():
                if uin not in shown and harness.untimed(harness.lines(t.text(history))) == wanted[uin]:
                    shown[uin] = time.monotonic() - begun
            return len(shown) == len(wanted)
        guard = time.monotonic() + 60 + count * 0.1
        while not both_shown():
            self.assertLess(time.monotonic(), guard, f"the backlog and the other text; shown: {shown}")
            time.sleep(0.005)
        self.assert_histories(t, {chatty: backlog, other: ["and one from me"]})
        figures = {"backlog": count, "backlog_seconds": round(shown[chatty], 3),
                   "other_sender_seconds": round(shown[other], 3)}
        print(f"\nbacklog: {count} texts from one contact shown in {shown[chatty]:.2f} s, the other "
              f"contact's text after them in {shown[other]:.2f} s", file=sys.stderr)
        with open(os.path.join(self.rig.work_dir, "backlog.json"), "w") as f:
            json.dump(figures, f)
        # The history's scroll bar, which the backlog brought, is drawn: its arrows show (dark
        # pixels), not just the empty band it takes. The other window is moved off it first.
        t.move(t.wait_message_window(other), 600, 400)
        history = t.control(t.move(t.wait_message_window(chatty), 220, 60)["hwnd"], harness.HISTORY_ID)
        band = (history["client"][2], history["client"][1], history["rect"][2] - 1, history["client"][3])
        dark = sum(n for c, n in screen.grab(self.rig.display.name, band).colours().items() if max(c) < 96)
        self.assertGreater(dark, 0, f"no scroll bar drawn in {band}")

    def test_burst_from_a_hundred_senders_shows_every_text_in_its_window(self):
        per_sender = int(os.environ.get("TOVI_BURST_PER_SENDER", "3"))
        t = self.signed_on()
        sent = {u: [f"burst {k:05d} to {i:02d}" for k in range(per_sender)] for i, u in enumerate(SENDERS)}
        frames = [self.server.text_message(u, sent[u][k]) for k in range(per_sender) for u in SENDERS]
        total = len(frames)
        stalls = Stalls(t.prefix, t.main["hwnd"])
        try:
            begun = time.monotonic()
            self.server.send(ME, *frames)   # one write
            last = SENDERS[-1]
            # A hang guard, far above any figure measured.
            guard = 60 + total * 0.1
            window = harness.wait_for(sparingly(lambda: next((w for w in t.message_windows()
                                                              if w["dialog_user"] == last), None)),
                                      guard, f"a conversation window for {last}")
            t.wait_history(window, expected_history(last, sent[last]), timeout=guard)
            took = time.monotonic() - begun
        finally:
            stalls.stop()
        self.assert_histories(t, sent)
        self.assertEqual(stalls.unanswered, 0, "the window did not answer within the driver's time-out")
        figures = {"messages": total, "senders": len(SENDERS), "seconds": round(took, 3),
                   "messages_per_second": round(total / took, 1),
                   "longest_ui_stall_ms": round(stalls.longest * 1000, 1), "probes": stalls.probes}
        print(f"\nburst: {total} messages from {len(SENDERS)} senders shown in {took:.2f} s "
              f"({total / took:.0f} messages/s); longest wait for the window's answer "
              f"{stalls.longest * 1000:.0f} ms over {stalls.probes} probes", file=sys.stderr)
        with open(os.path.join(self.rig.work_dir, "burst.json"), "w") as f:
            json.dump(figures, f)


    def test_many_texts_in_one_window_keep_its_memory_bounded(self):
        count = int(os.environ.get("TOVI_MEMORY_TEXTS", "2000"))
        long_count = int(os.environ.get("TOVI_MEMORY_LONG_TEXTS", "10"))
        t = self.signed_on()
        chatty = LISTED[0]
        figures = {"short_texts": count, "long_texts": long_count}

        def settled():
            # The window has taken all it was sent when its pane ends with the last text; the
            # memory is read once it has stopped moving.
            time.sleep(2)
            rss, private = process_memory(t.prefix.path, self.rig.tovi_exe)
            return {"working_set": rss, "private": private}

        figures["signed_on"] = settled()
        short = [f"text {k:05d} of a long evening" for k in range(count)]
        longs = [f"long {k:03d} " + " words" * 9990 for k in range(long_count)]
        # The pane is found while it is small: describing a window's controls reads each one's
        # text, and a pane of a megabyte takes the driver longer than it may answer in.
        self.server.send(ME, self.server.text_message(chatty, short[0]))
        window = harness.wait_for(lambda: next((w for w in t.message_windows() if w["dialog_user"] == chatty),
                                               None), 60, "the window")
        pane = t.control(window["hwnd"], harness.HISTORY_ID)["hwnd"]
        for texts, phase in ((short[1:], "after_short_texts"), (longs, "after_long_texts")):
            if not texts:
                continue
            for start in range(0, len(texts), 1000):
                self.server.send(ME, *[self.server.text_message(chatty, text) for text in texts[start:start + 1000]])
            shown = harness.wait_for(sparingly(lambda: (lambda h: h if h.endswith(texts[-1][-60:] + "\n") else None)(
                harness.untimed(harness.lines(t.text(pane)))), 1.0), 60 + sum(map(len, texts)) / 20000, f"the last of the {phase}")
            figures[phase] = settled()
            figures[phase]["shown_characters"] = len(shown)
            # Only the most recent part stays in the window, from the start of an entry.
            self.assertLessEqual(len(shown), (1 << 16) + 70000)
            self.assertTrue(shown.startswith(f"{name(chatty)}:\n"), shown[:80])
        print("\nmemory: " + ", ".join(f"{k} {v['working_set'] >> 20} MiB working set, {v['private'] >> 20} MiB private"
                                      for k, v in figures.items() if isinstance(v, dict)), file=sys.stderr)
        with open(os.path.join(self.rig.work_dir, "memory.json"), "w") as f:
            json.dump(figures, f)


if __name__ == "__main__":
    unittest.main()
