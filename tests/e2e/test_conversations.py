"""Conversations that last, with the real Tovi.exe: the keys that send and those that break a
line (with "Send with Enter" on and off), typing notices both ways, the history file written
and shown again after a restart, the preference that keeps none, a nickname that could name a
path, and a message left while the user was away shown at the time it was sent.

The programs run in New York's time zone with the default (United States) formats, so the time a stored
message shows is known: 2024-06-01 09:30 GMT is 6/1/2024 5:30 AM there."""
import os

# Before the rig starts Wine: its programs take their zone and formats from these.
os.environ["TZ"] = "America/New_York"
os.environ["LC_ALL"] = "C.UTF-8"

import time  # noqa: E402
import unittest  # noqa: E402

import harness  # noqa: E402
import wire  # noqa: E402
from harness import lines  # noqa: E402
from people import CARL, ME, ME_NICK, ME_PASSWORD, account  # noqa: E402

LABEL_ID = 1016
HOSTILE = "..\\..\\evil:*?<>|"
# A text the server stored at this GMT time, and how the header shows it in New York.
LEFT_AT, LEFT_SHOWN = "2024-06-01 09:30", "6/1/2024 5:30 AM"


def texts(server, uin, since):
    """The message frames uin's session sent after the mark."""
    return [f for f in server.frames(uin=uin, direction="in", kind="session", since=since)
            if wire.key(f) == (0x04, 0x06)]


class ConversationCase(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl")]),
                account(CARL, nickname="Carl", status="online")]

    def signed_on(self, **settings):
        t = self.start_tovi(ME, ME_PASSWORD, **settings)
        t.sign_on(self.server, ME)
        t.wait_contacts([("Carl", 1)])
        return t

    def conversation(self, t):
        """Carl writes first; the user clicks into the input box of the window that opens."""
        self.server.send_text(ME, CARL, "hi")
        window = t.wait_message_window(CARL)
        t.wait_history(window, "Carl:\nhi\n")
        box = t.control(window["hwnd"], harness.INPUT_ID)
        t.click(box)
        return window, box

    def wait_texts(self, since, count):
        return harness.wait_for(lambda: (lambda f: f if len(f) >= count else None)(texts(self.server, ME, since)),
                                what=f"{count} texts on the wire")

    def wait_empty(self, t, box):
        harness.wait_for(lambda: t.text(box["hwnd"]) == "", what="the input box to empty")


class KeysTest(ConversationCase):
    def press(self, t, box, breaks, sends):
        """Types the words with the keys between them: `breaks` must have made line breaks, and
        `sends` then sends the three lines as one text, after which "four" and Alt+S send too.
        Returns the mark the frames are looked for after."""
        mark = self.server.mark()
        t.type("one")
        t.key(breaks[0])
        t.type("two")
        t.key(breaks[1])
        t.type("three")
        harness.wait_for(lambda: lines(t.text(box["hwnd"])) == "one\ntwo\nthree", what="three lines typed")
        self.assertEqual(texts(self.server, ME, mark), [])
        t.key(sends)
        for count, text in enumerate(("one\r\ntwo\r\nthree", "four"), 1):
            sent = self.wait_texts(mark, count)
            self.assertTrue(wire.same_frame(sent[-1], wire.message_frame(CARL, text)), sent[-1].hex())
            self.wait_empty(t, box)
            if count == 1:
                t.type("four")
                t.key("alt+s")
        return mark

    def test_enter_sends_ctrl_and_shift_enter_break_the_line_alt_s_sends_and_blanks_send_nothing(self):
        t = self.signed_on()
        window, box = self.conversation(t)
        mark = self.press(t, box, ("shift+Return", "ctrl+Return"), "Return")
        # Only spaces and line breaks: nothing goes, and they stay where they were typed.
        t.key("space", "space", "shift+Return", "space", "Return")
        harness.wait_for(lambda: lines(t.text(box["hwnd"])) == "  \n ", what="the blanks in the input box")
        time.sleep(1)
        self.assertEqual(len(texts(self.server, ME, mark)), 2)
        t.wait_history(window, f"Carl:\nhi\n{ME_NICK}:\none\ntwo\nthree\n{ME_NICK}:\nfour\n")

    def test_with_send_with_enter_off_enter_breaks_the_line_and_ctrl_enter_sends(self):
        t = self.signed_on(sendwithenter=0)
        _, box = self.conversation(t)
        self.press(t, box, ("Return", "shift+Return"), "ctrl+Return")


class TypingTest(ConversationCase):
    def test_typing_tells_the_contact_begun_typed_then_finished_in_order_once_each(self):
        t = self.signed_on()
        window, box = self.conversation(t)
        mark = self.server.mark()
        t.type("hello")
        time.sleep(4)   # longer than the 3 s pause after which a text counts as typed
        t.key("Return")
        wanted = [wire.typing_notice(CARL, wire.TYPING_BEGUN), wire.typing_notice(CARL, wire.TYPING_TYPED),
                  wire.message_frame(CARL, "hello"), wire.typing_notice(CARL, wire.TYPING_FINISHED)]

        def sent():
            frames = [f for f in self.server.frames(uin=ME, direction="in", kind="session", since=mark)
                      if wire.key(f) in ((0x04, 0x14), (0x04, 0x06))]
            return frames if len(frames) >= len(wanted) else None
        frames = harness.wait_for(sent, what="the typing notices and the text")
        time.sleep(1.5)   # nothing more follows
        frames = sent()
        self.assertEqual(len(frames), len(wanted), [f.hex() for f in frames])
        for got, want in zip(frames, wanted):
            self.assertTrue(wire.same_frame(got, want), f"sent {got.hex()}, expected {want.hex()}")

    def test_a_contacts_typing_shows_above_the_input_until_it_ends(self):
        t = self.signed_on()
        window, _ = self.conversation(t)
        label = t.control(window["hwnd"], LABEL_ID)

        def shows(text):
            harness.wait_for(lambda: t.text(label["hwnd"]) == text, what=f"the label to read {text!r}")
        shows("Message:")
        self.server.send_typing(ME, CARL, wire.TYPING_BEGUN)
        shows("Carl is typing\u2026")
        self.server.send_typing(ME, CARL, wire.TYPING_FINISHED)
        shows("Message:")
        self.server.send_typing(ME, CARL, wire.TYPING_BEGUN)
        shows("Carl is typing\u2026")
        self.server.send_text(ME, CARL, "there")
        shows("Message:")
        t.wait_history(window, "Carl:\nhi\nCarl:\nthere\n")
        self.server.send_typing(ME, CARL, wire.TYPING_TYPED)
        shows("Carl is typing\u2026")
        begun = time.monotonic()
        harness.wait_for(lambda: t.text(label["hwnd"]) == "Message:", 14, "the notice to go stale")
        self.assertGreater(time.monotonic() - begun, 8)


class HistoryTest(ConversationCase):
    def test_the_history_is_kept_across_a_restart_and_shown_first_set_apart(self):
        t = self.signed_on()
        window, _ = self.conversation(t)
        t.say(window, "answer")
        t.wait_history(window, f"Carl:\nhi\n{ME_NICK}:\nanswer\n")
        path = t.history_file(ME, CARL)

        def written():
            if not os.path.exists(path):
                return None
            with open(path, "rb") as f:
                data = f.read()
            return data if data.count(b"\r\n  ") == 2 else None
        data = harness.wait_for(written, what="both entries in the history file")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), data[:8])
        file_lines = data[3:].decode("utf-8").split("\r\n")
        self.assertRegex(file_lines[0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC in Carl:$")
        self.assertEqual(file_lines[1], "  hi")
        self.assertRegex(file_lines[2], rf"^\d{{4}}-\d\d-\d\d \d\d:\d\d:\d\d UTC out {ME_NICK}:$")
        self.assertEqual(file_lines[3:], ["  answer", ""])

        t.stop()
        t.start(ME, ME_PASSWORD, self.server.auth_port)
        t.sign_on(self.server, ME)
        self.server.send_text(ME, CARL, "again")
        window = t.wait_message_window(CARL)
        t.wait_history(window, f"Carl:\nhi\n{ME_NICK}:\nanswer\n{harness.PAST_LINE}\nCarl:\nagain\n")

    def test_with_keep_history_off_no_file_is_made(self):
        t = self.signed_on(history=0)
        window, _ = self.conversation(t)
        t.say(window, "answer")
        t.wait_history(window, f"Carl:\nhi\n{ME_NICK}:\nanswer\n")
        time.sleep(1)
        self.assertFalse(os.path.exists(t.tovi_folder()), os.listdir(os.path.dirname(t.tovi_folder())))


class NamesTest(ConversationCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, HOSTILE)]),
                account(CARL, nickname=HOSTILE, status="online")]

    def test_a_nickname_with_path_characters_names_no_file(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        t.wait_contacts([(HOSTILE, 1)])
        self.server.send_text(ME, CARL, "hi")
        window = t.wait_message_window(CARL)
        t.wait_history(window, f"{HOSTILE}:\nhi\n")
        path = t.history_file(ME, CARL)
        harness.wait_for(lambda: os.path.exists(path), what="the history file")
        made = sorted(os.path.relpath(os.path.join(d, f), t.tovi_folder())
                      for d, dirs, files in os.walk(t.tovi_folder()) for f in dirs + files)
        self.assertEqual(made, ["History", os.path.join("History", str(ME)),
                                os.path.join("History", str(ME), f"{CARL}.txt")])
        with open(path, "rb") as f:
            self.assertIn(f" UTC in {HOSTILE}:\r\n  hi\r\n".encode(), f.read())


class OfflineTimeTest(ConversationCase):
    def test_a_message_left_while_away_shows_the_time_it_was_sent_in_local_time(self):
        self.server.store_offline(ME, CARL, "left for you", when=LEFT_AT)
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        window = t.wait_message_window(CARL)
        harness.wait_for(lambda: t.timed_history(window) == f"Carl ({LEFT_SHOWN}):\nleft for you\n",
                         what="the stored text under the time it was sent")


if __name__ == "__main__":
    unittest.main()
