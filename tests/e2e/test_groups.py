"""The contact list with the groups of the server-stored list: headers with their counts in the
master group's order, a contact of a group the list does not have under a header of its own,
folding, hidden offline contacts and the plain list, a contact renamed in place (acknowledged
and refused), and the windows Tovi opens standing near the main window."""
import time
import unittest

import harness
import wire
from people import ME, ME_NICK, ME_PASSWORD, account

ALICE, BOB, CAROL, DAVE, EVE, ECHO, ZED = range(2010031, 2010038)
FRIENDS, WORK, BOTS, UNKNOWN = 1, 2, 3, 9
# Uin, group, item id, nickname, status (None: offline).
CONTACTS = [(ALICE, FRIENDS, 0x0101, "Alice", "online"), (BOB, FRIENDS, 0x0102, "Bob", "away"),
            (CAROL, FRIENDS, 0x0103, "Carol", None), (DAVE, WORK, 0x0201, "Dave", "occupied"),
            (EVE, WORK, 0x0202, "Eve", None), (ECHO, BOTS, 0x0301, "Echo", "free"),
            (ZED, UNKNOWN, 0x0901, "Zed", "dnd")]
# Pictures: online 1, offline 2, away 3, not available 4, do not disturb 5, occupied 6, free 7.
SIGNED_ON = [("Bots (1/1)", None), ("Echo", 7),
             ("Friends (2/3)", None), ("Alice", 1), ("Bob", 3), ("Carol", 2),
             ("Work (1/2)", None), ("Dave", 6), ("Eve", 2),
             ("Other contacts (1/1)", None), ("Zed", 5)]
OPTIONS_TITLE, SHOW_GROUPS, HIDE_OFFLINE, SAVE = "Tovi - Options", 1024, 1025, 1010


def my_account():
    """Three groups stored Friends, Work, Bots and listed by the master group Bots, Friends,
    Work; Bob waits for his authorization (TLV 0x0066 after his nickname); Zed's group is none
    of them."""
    me = account(ME, ME_PASSWORD, ME_NICK)
    me["list"] = {
        "groups": [{"id": FRIENDS, "name": "Friends"}, {"id": WORK, "name": "Work"}, {"id": BOTS, "name": "Bots"}],
        "group_order": [BOTS, FRIENDS, WORK],
        "buddies": [{"uin": uin, "id": item, "group": group, "nickname": nick, "awaiting_authorization": uin == BOB}
                    for uin, group, item, nick, _ in CONTACTS]}
    return me


def rename_frame(uin, group, item, tlvs):
    """SNAC(13,09) renaming one buddy: its name, ids, type 0 and TLV block."""
    name, block = str(uin).encode(), b"".join(wire.tlv(t, v) for t, v in tlvs)
    return wire.snac(0x13, 0x09, 0x00060009, wire.u16(len(name)) + name + wire.u16(group) + wire.u16(item) +
                     wire.u16(0) + wire.u16(len(block)) + block)


class GroupsTest(harness.TestCase):
    ACCOUNTS = [my_account()] + [account(uin, nickname=nick, status=status) for uin, _, _, nick, status in CONTACTS]

    def signed_on(self, **settings):
        t = self.start_tovi(ME, ME_PASSWORD, **settings)
        t.sign_on(self.server, ME)
        return t

    def assert_nothing_opens(self, t, what):
        time.sleep(1)
        self.assertEqual(t.windows(cls=harness.MENU_CLASS, visible=True), [], what)
        self.assertEqual(t.message_windows(), [], what)

    def test_headers_count_their_contacts_in_the_master_groups_order(self):
        t = self.signed_on()
        t.wait_lines(SIGNED_ON)
        self.assert_rows_drawn(t, t.contacts())
        # Presence moves a contact within its group and changes its header's count; no header
        # takes a picture.
        self.server.go_online(EVE, "na")
        self.server.go_offline(ALICE)
        t.wait_lines([("Bots (1/1)", None), ("Echo", 7),
                      ("Friends (1/3)", None), ("Bob", 3), ("Alice", 2), ("Carol", 2),
                      ("Work (2/2)", None), ("Dave", 6), ("Eve", 4),
                      ("Other contacts (1/1)", None), ("Zed", 5)])
        self.assert_rows_drawn(t, t.contacts())

    def test_a_click_folds_a_header_and_a_header_opens_and_deletes_nothing(self):
        t = self.signed_on()
        t.wait_lines(SIGNED_ON)
        t.click(t.header("Friends (2/3)"))
        folded = [line for line in SIGNED_ON if line[0] not in ("Alice", "Bob", "Carol")]
        t.wait_lines(folded)
        self.assert_rows_drawn(t, t.contacts())

        # A double click is two clicks on a header: folded and unfolded again, and no
        # conversation. A right click shows no contact menu, so nothing can delete a header.
        mark = self.server.mark()
        t.click(t.header("Work (1/2)"), double=True)
        self.assert_nothing_opens(t, "a double click on a header")
        t.wait_lines(folded)
        t.click(t.header("Work (1/2)"), button=3)
        self.assert_nothing_opens(t, "a right click on a header")
        t.key("F2")
        self.assertEqual(t.info(t.main["hwnd"])["exists"], True)
        self.assertEqual(self.server.frames(uin=ME, direction="in", kind="session", since=mark), [])

        t.click(t.header("Friends (2/3)"))
        t.wait_lines(SIGNED_ON)
        # Which groups are folded lasts through a new sign-on.
        t.click(t.header("Bots (1/1)"))
        t.wait_lines(SIGNED_ON[:1] + SIGNED_ON[2:])
        t.status("offline")
        t.wait_status_line("OFFLINE")
        self.assertEqual(t.lines(), [])
        self.server.wait_offline(ME)
        t.sign_on(self.server, ME)
        t.wait_lines(SIGNED_ON[:1] + SIGNED_ON[2:])

    def options(self, t, *boxes):
        """Menu > Options, a click on each check box named, Save and Exit."""
        t.menu(0, "o")
        window = t.wait_window(cls=harness.DIALOG_CLASS, text=OPTIONS_TITLE, visible=True)
        for box in boxes:
            t.click(t.control(window["hwnd"], box))
        t.click(t.control(window["hwnd"], SAVE))
        t.wait_gone(window["hwnd"])

    def test_hidden_offline_contacts_and_the_plain_list_take_effect_at_once_and_are_kept(self):
        t = self.signed_on()
        t.wait_lines(SIGNED_ON)
        # Hidden, the offline contacts still count in their headers.
        self.options(t, HIDE_OFFLINE)
        t.wait_lines([line for line in SIGNED_ON if line[1] != 2])
        self.assert_rows_drawn(t, t.contacts())
        self.options(t, SHOW_GROUPS)
        t.wait_lines([("Alice", 1), ("Bob", 3), ("Dave", 6), ("Echo", 7), ("Zed", 5)])
        stored = {v["name"]: v["data"] for v in t.driver.call("settings")["values"]}
        self.assertEqual((stored["showgroups"], stored["hideoffline"]), ("00000000", "01000000"))
        t.stop()

        t = self.signed_on(showgroups=0, hideoffline=0)
        t.wait_lines([("Alice", 1), ("Bob", 3), ("Dave", 6), ("Echo", 7), ("Zed", 5), ("Carol", 2), ("Eve", 2)])

    def rename(self, t, text, new_text):
        """Rename from the contact menu, the new name typed over the old, Enter."""
        row = next(r for r in t.contacts() if r["text"] == text)
        t.contact_command(row, "rename")
        time.sleep(0.5)
        t.type(new_text)
        t.key("Return")

    def test_a_rename_keeps_every_other_tlv_and_the_servers_answer_decides(self):
        t = self.signed_on()
        t.wait_lines(SIGNED_ON)
        mark = self.server.mark()
        self.rename(t, "Bob", "Robert")
        sent = self.wait_frames(ME, mark, 3)
        expected = [wire.edit_begin(),
                    rename_frame(BOB, FRIENDS, 0x0102, [(0x0131, b"Robert"), (0x0066, b"")]),
                    wire.edit_end()]
        self.assertEqual(len(sent), 3)
        for got, want in zip(sent, expected):
            self.assertTrue(wire.same_frame(got, want), f"{wire.key(want)}: sent {got.hex()}, expected {want.hex()}")
        numbers = [wire.seq(f) for f in sent]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + 3)))
        renamed = SIGNED_ON[:4] + [("Robert", 3)] + SIGNED_ON[5:]
        t.wait_lines(renamed)
        self.server.wait_until(lambda: (str(BOB), FRIENDS, 0x0102, 0, [(0x0131, b"Robert"), (0x0066, b"")])
                               in self.server.list_items(ME), what="the server to keep the new name")

        # Refused: the old name comes back and the user is told.
        self.server.refuse_edit(0x000A, uin=ME)
        mark = self.server.mark()
        self.rename(t, "Carol", "Caroline")
        sent = self.wait_frames(ME, mark, 3)
        self.assertTrue(wire.same_frame(sent[1], rename_frame(CAROL, FRIENDS, 0x0103, [(0x0131, b"Caroline")])),
                        sent[1].hex())
        box = t.wait_message_box("Tovi - Error")
        self.assertEqual(box["message"], f"The server refused to rename Carol ({CAROL}) to Caroline.")
        t.wait_lines(renamed)
        t.click_button(box["hwnd"], "OK")

    def assert_placed(self, t, window, k, what):
        """The k-th window placed stands k steps down and out from beside the main window, whole
        on the screen."""
        main = t.info(t.main["hwnd"])["rect"]
        left, top, right, bottom = t.info(window["hwnd"])["rect"]
        self.assertEqual((left, top), (main[2] + 4 + 24 * k, main[1] + 24 * k), what)
        self.assertTrue(0 <= left and right <= 1024 and 0 <= top and bottom <= 768, f"{what} at {left, top}")

    def test_windows_open_cascaded_beside_the_main_window(self):
        t = self.signed_on()
        rows = t.wait_lines(SIGNED_ON)
        t.click(next(r for r in rows if r["text"] == "Alice"), double=True)
        self.assert_placed(t, t.wait_message_window(ALICE), 0, "the conversation")
        self.server.send_added_you(ME, DAVE)
        box = t.wait_message_box("Tovi")
        self.assertEqual(box["message"], f"Dave ({DAVE}) added you to his/her contact list.")
        self.assert_placed(t, box, 1, "the notice")
        t.click_button(box["hwnd"], "OK")
        t.menu(0, "a")
        self.assert_placed(t, t.wait_window(cls=harness.DIALOG_CLASS, text="Tovi - Find/Add Contacts", visible=True),
                           2, "Find/Add")
        self.server.send_auth_request(ME, EVE, b"me")
        self.assert_placed(t, t.wait_window(cls=harness.DIALOG_CLASS, text="Authorization Request", visible=True),
                           3, "the authorization request")
        t.contact_command(next(r for r in t.contacts() if r["text"] == "Bob"), "view user details")
        details = t.wait_window(cls=harness.DIALOG_CLASS, text=f"{harness.DETAILS_TITLE}Bob ({BOB})", visible=True)
        self.assert_placed(t, details, 4, "the details")
        t.key("alt+F4")
        t.wait_gone(details["hwnd"])


if __name__ == "__main__":
    unittest.main()
