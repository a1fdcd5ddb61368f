"""The user's own presence: each status command on the wire, in the window and in the tray, and
as a second Tovi that lists the user sees it."""
import unittest

import harness
import wire
from people import ME, ME_NICK, ME_PASSWORD, OTHER, OTHER_NICK, OTHER_PASSWORD, account

# Status menu item, status code on the wire, status line, tray icon, and the picture the watching
# program gives the user's row (invisible looks offline to others).
STEPS = [
    ("away", wire.STATUS_AWAY, "AWAY", 19, 3),
    ("na", wire.STATUS_NA, "NA", 20, 4),
    ("invisible", wire.STATUS_INVISIBLE, "INVISIBLE", 16, 2),
    ("online", wire.STATUS_ONLINE, "ONLINE", 17, 1),
]


def seen_status(frame):
    """What a watcher was told: the status word of a (03,0B), or None for a (03,0C)."""
    if wire.key(frame) == (0x03, 0x0C):
        return None
    at = 17 + frame[16] + 4     # screen name, warning level, TLV count
    while at + 4 <= len(frame):
        t, n = int.from_bytes(frame[at:at + 2], "big"), int.from_bytes(frame[at + 2:at + 4], "big")
        if t == 0x0006:
            return int.from_bytes(frame[at + 6:at + 8], "big")
        at += 4 + n
    raise AssertionError(f"presence without a status: {frame.hex()}")


class PresenceTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(OTHER, 0x0201, "Otto")]),
                account(OTHER, OTHER_PASSWORD, OTHER_NICK, buddies=[(ME, 0x0301, "Tess")])]

    def test_status_commands_are_sent_shown_and_seen_by_a_watcher(self):
        me = self.start_tovi(ME, ME_PASSWORD, "a")
        # Before sign-on a status change is refused and changes nothing.
        me.status("away")
        box = me.wait_message_box("Tovi - Error")
        self.assertEqual(box["message"], "Please login before changing status.")
        me.click_button(box["hwnd"], "OK")
        me.wait_gone(box["hwnd"])
        self.assertEqual(me.status_line(), "OFFLINE")
        self.assertEqual(self.server.connection_list(), [])

        watcher = self.start_tovi(OTHER, OTHER_PASSWORD, "b")
        watcher.sign_on(self.server, OTHER)
        me.sign_on(self.server, ME)
        watcher.wait_contacts([("Tess", 1)])
        for name, code, line, icon, picture in STEPS:
            with self.subTest(status=line):
                mark = self.server.mark()
                me.status(name)
                sent = self.server.wait_frame(ME, "in", 0x01, 0x1E, since=mark)
                self.assertTrue(wire.same_frame(sent, wire.status_frame(code)), sent.hex())
                me.wait_status_line(line)
                me.wait_tray_icon(icon)
                told = self.server.wait_until(
                    lambda: [r.data for r in self.server.records(uin=OTHER, direction="out", kind="session",
                                                                 family=0x03, since=mark)], what="the watcher to hear")
                self.assertEqual([seen_status(f) for f in told], [None if code == wire.STATUS_INVISIBLE else code])
                watcher.wait_contacts([("Tess", picture)])


if __name__ == "__main__":
    unittest.main()
