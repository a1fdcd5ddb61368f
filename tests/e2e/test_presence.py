"""The user's own presence: each status command on the wire, in the window and in the tray, and
as a second Tovi that lists the user sees it; and the contacts' presence as the list shows it,
in every status a client can set, a contact listed in two groups included."""
import unittest

import harness
import wire
from people import GROUP_ID, ME, ME_NICK, ME_PASSWORD, OTHER, OTHER_NICK, OTHER_PASSWORD, account

# Status menu item, status code on the wire, status line, tray icon, and the picture the watching
# program gives the user's row (invisible looks offline to others).
STEPS = [
    ("away", wire.STATUS_AWAY, "AWAY", 19, 3),
    ("na", wire.STATUS_NA, "NA", 20, 4),
    ("occupied", wire.STATUS_OCCUPIED, "OCCUPIED", 22, 6),
    ("dnd", wire.STATUS_DND, "DND", 21, 5),
    ("free for chat", wire.STATUS_FREE_FOR_CHAT, "FREE FOR CHAT", 23, 7),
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


# Contacts in every status a client sets (the server sends the status words of tools/oscar:
# occupied 0x0011, dnd 0x0013, free 0x0020), and Dave listed in a second group as well.
ALAN, DAVE, DINA, FRED, NORA, OLGA, ZOE = range(2010021, 2010028)
CONTACTS = [(ALAN, "Alan", "away"), (DAVE, "Dave", "occupied"), (DINA, "Dina", "dnd"), (FRED, "Fred", "free"),
            (NORA, "Nora", "na"), (OLGA, "Olga", "online"), (ZOE, "Zoe", None)]
WORK_GROUP = 0x0006


def watcher_account():
    me = account(ME, ME_PASSWORD, ME_NICK, buddies=[(uin, 0x0100 + n, nick) for n, (uin, nick, _) in
                                                    enumerate(CONTACTS)])
    me["list"]["groups"].append({"id": WORK_GROUP, "name": "Work"})
    me["list"]["buddies"].append({"uin": DAVE, "id": 0x0200, "group": WORK_GROUP, "nickname": "Dave at work"})
    return me


class ContactPresenceTest(harness.TestCase):
    ACCOUNTS = [watcher_account()] + [account(uin, nickname=nick, status=status) for uin, nick, status in CONTACTS]

    def test_every_status_of_an_online_contact_shows_its_own_picture_on_each_of_its_rows(self):
        me = self.start_tovi(ME, ME_PASSWORD, "a")
        me.sign_on(self.server, ME)
        # Away, occupied, do not disturb, not available and free for chat each their own picture;
        # Dave at work stands under the header of his second group.
        rows = me.wait_lines([("Friends (6/7)", None), ("Alan", 3), ("Dave", 6), ("Dina", 5), ("Fred", 7),
                              ("Nora", 4), ("Olga", 1), ("Zoe", 2), ("Work (1/1)", None), ("Dave at work", 6)])
        self.assert_rows_drawn(me, me.contacts())

        self.server.go_online(ZOE, "occupied")
        self.server.go_offline(DAVE)
        me.wait_lines([("Friends (6/7)", None), ("Alan", 3), ("Dina", 5), ("Fred", 7), ("Nora", 4), ("Olga", 1),
                       ("Zoe", 6), ("Dave", 2), ("Work (0/1)", None), ("Dave at work", 2)])
        self.server.go_online(DAVE, "free")
        me.wait_lines([("Friends (7/7)", None), ("Alan", 3), ("Dave", 7), ("Dina", 5), ("Fred", 7), ("Nora", 4),
                       ("Olga", 1), ("Zoe", 6), ("Work (1/1)", None), ("Dave at work", 7)])
        self.assert_rows_drawn(me, me.contacts())


if __name__ == "__main__":
    unittest.main()
