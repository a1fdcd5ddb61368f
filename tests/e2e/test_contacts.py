"""The contact list as a user edits it: finding a person by Uin, e-mail and name, adding them
(and their authorization, granted in a second Tovi), and deleting a contact for good."""
import unittest

import harness
import wire
from people import (AARON, BOB, CARL, GROUP_ID, ME, ME_NICK, ME_PASSWORD, OTHER, OTHER_NICK, OTHER_PASSWORD,
                    account, item_ids)

FIND_ADD_TITLE = "Tovi - Find/Add Contacts"
# Find/Add controls.
BY_UIN, BY_EMAIL, BY_NAME = 1026, 1027, 1028
UIN_FIELD, EMAIL_FIELD, NICK_FIELD, FIRST_FIELD, LAST_FIELD = 1029, 1030, 1031, 1032, 1033
SEARCH, ADD_TO_LIST, RESULTS = 1034, 1035, 1036
# Authorization windows.
REQUEST_TITLE, REPLY_TITLE = "Authorization Request", "Authorization Reply"
REASON, AUTHORIZE, DENY, UIN_TEXT, ADD_TO_CONTACT, OKAY, RESULT_TEXT = 1000, 1001, 1002, 1004, 1005, 1001, 1006

OTHER_FIRST, OTHER_LAST, OTHER_EMAIL = "Otto", "Normal", "otto@example.org"
RESULT_COLUMNS = [("Uin", 50), ("Nick", 50), ("First Name", 50), ("Last Name", 50), ("Email", 50), ("Gender", 50)]


def item_name(uin):
    return str(uin)


class FindAddTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl")]),
                account(CARL, nickname="Carl", status="online"),
                account(OTHER, OTHER_PASSWORD, OTHER_NICK, OTHER_FIRST, OTHER_LAST, OTHER_EMAIL)]

    def search(self, t, window, radio, fields):
        """Chooses the kind of search, fills its fields with real typing, presses Search, and
        returns the search frame sent and the result rows shown."""
        hwnd = window["hwnd"]
        t.click(t.control(hwnd, radio))
        for field, text in fields:
            t.click(t.control(hwnd, field))
            t.type(text)
        mark = self.server.mark()
        t.click(t.control(hwnd, SEARCH))
        sent = self.server.wait_frame(ME, "in", 0x15, 0x02, since=mark)
        results = t.control(hwnd, RESULTS)["hwnd"]
        rows = harness.wait_for(lambda: t.rows(results, columns=len(RESULT_COLUMNS)), what="search results")
        return sent, rows

    def test_find_add_and_authorization_between_two_programs(self):
        me = self.start_tovi(ME, ME_PASSWORD, "a")
        other = self.start_tovi(OTHER, OTHER_PASSWORD, "b")
        other.sign_on(self.server, OTHER)
        me.sign_on(self.server, ME)
        me.wait_contacts([("Carl", 1)])

        me.menu(0, "a")
        window = me.wait_window(cls=harness.DIALOG_CLASS, text=FIND_ADD_TITLE, visible=True)
        window = me.move(window, 210, 40)
        hwnd = window["hwnd"]
        self.assertTrue(me.checked(me.control(hwnd, BY_UIN)))
        results = me.control(hwnd, RESULTS)["hwnd"]
        self.assertEqual([(c["title"], c["width"]) for c in me.driver.call("columns", results)["columns"]],
                         RESULT_COLUMNS)
        found = [str(OTHER), OTHER_NICK, OTHER_FIRST, OTHER_LAST, OTHER_EMAIL, ""]
        searches = [
            ("Uin", BY_UIN, [(UIN_FIELD, str(OTHER))], wire.search_by_uin(ME, OTHER)),
            ("e-mail", BY_EMAIL, [(EMAIL_FIELD, OTHER_EMAIL)], wire.search_by_email(ME, OTHER_EMAIL)),
            ("name", BY_NAME, [(NICK_FIELD, OTHER_NICK), (LAST_FIELD, OTHER_LAST)],
             wire.search_by_name(ME, nickname=OTHER_NICK, last=OTHER_LAST)),
        ]
        for what, radio, fields, frame in searches:
            with self.subTest(search=what):
                sent, rows = self.search(me, window, radio, fields)
                self.assertTrue(wire.same_frame(sent, frame), f"sent {sent.hex()}, expected {frame.hex()}")
                self.assertEqual([r["columns"] for r in rows], [found])
                self.assertEqual(rows[0]["param"], OTHER)

        # Add to list: the result row focused with a click, then the button.
        row = me.rows(results, columns=len(RESULT_COLUMNS))[0]
        me.click(row)
        mark = self.server.mark()
        me.click(me.control(hwnd, ADD_TO_LIST))
        sent = self.wait_frames(ME, mark, 5)
        n = len(str(OTHER))
        ids = sent[1][18 + n:22 + n]    # the new item ids, after the item name
        self.assertEqual(ids[:2], GROUP_ID.to_bytes(2, "big"))
        self.assertNotEqual(ids, item_ids(0x0101))
        expected = [wire.edit_begin(), wire.add_item(OTHER, ids, OTHER_NICK), wire.edit_end(),
                    wire.future_auth(OTHER), wire.auth_request(OTHER)]
        for got, want in zip(sent, expected):
            self.assertTrue(wire.same_frame(got, want), f"{wire.key(want)}: sent {got.hex()}, expected {want.hex()}")
        numbers = [wire.seq(f) for f in sent[:5]]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + 5)))
        rows = me.wait_contacts([("Carl", 1), (OTHER_NICK, 1)])
        self.assertEqual((rows[1]["uin"], rows[1]["item_ids"]), (OTHER, ids))
        stored = [i for i in self.server.list_items(ME) if i[0] == item_name(OTHER)]
        self.assertEqual(stored, [(item_name(OTHER), GROUP_ID, int.from_bytes(ids[2:], "big"), 0,
                                   [(0x0131, OTHER_NICK.encode()), (0x0066, b"")])])

        # The other program is told it was added, then asked for the authorization. The notice
        # holds nothing up: the list edit that answers it has gone out while it is still open.
        box = other.wait_message_box("Tovi")
        self.assertEqual(box["message"], f"{ME} added you to his/her contact list.")
        edits = [wire.key(f) for f in self.wait_frames(OTHER, mark, 2)]
        self.assertEqual(edits[:2], [(0x13, 0x11), (0x13, 0x12)])
        mark = self.server.mark()
        other.click_button(box["hwnd"], "OK")
        request = other.wait_window(cls=harness.DIALOG_CLASS, text=REQUEST_TITLE, visible=True)
        request = other.move(request, 560, 420)
        self.assertEqual(other.control(request["hwnd"], UIN_TEXT)["text"], str(ME))
        self.assertEqual(other.control(request["hwnd"], REASON)["text"], "")
        self.assertTrue(other.control(request["hwnd"], ADD_TO_CONTACT)["enabled"])
        other.click(other.control(request["hwnd"], AUTHORIZE))
        granted = self.server.wait_frame(OTHER, "in", 0x13, 0x1A, since=mark)
        self.assertTrue(wire.same_frame(granted, wire.auth_reply(ME, True)), granted.hex())
        harness.wait_for(lambda: not any(other.control(request["hwnd"], b)["enabled"] for b in (AUTHORIZE, DENY)),
                         what="both answer buttons to be disabled")

        reply = me.wait_window(cls=harness.DIALOG_CLASS, text=REPLY_TITLE, visible=True)
        # The contact as the list names it, and whether it was granted.
        self.assertEqual(me.control(reply["hwnd"], UIN_TEXT)["text"], f"{OTHER_NICK} ({OTHER})")
        self.assertEqual(me.control(reply["hwnd"], RESULT_TEXT)["text"], "Authorization granted.")
        self.assertEqual(me.control(reply["hwnd"], REASON)["text"], "")
        stored = [i for i in self.server.list_items(ME) if i[0] == item_name(OTHER)]
        self.assertEqual(stored[0][4], [(0x0131, OTHER_NICK.encode())])


class DeleteTest(harness.TestCase):
    ACCOUNTS = [
        account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl"), (BOB, 0x0102, "Bob"), (AARON, 0x0103, "Aaron")]),
        account(CARL, nickname="Carl", status="online"),
        account(BOB, nickname="Bob", status="away"),
        account(AARON, nickname="Aaron"),
    ]

    def delete_user(self, t, row, answer):
        """Right click on the row, "Delete User", then the answer to the question."""
        t.click(row)
        t.click(row, button=3)
        popup = t.wait_window(cls=harness.MENU_CLASS, visible=True, what="the contact menu")
        t.click_menu_item(popup, 2)
        box = t.wait_message_box("Tovi")
        name = row["text"]
        uin = next(u for u, n in ((CARL, "Carl"), (BOB, "Bob"), (AARON, "Aaron")) if n == name)
        self.assertEqual(box["message"], f"Delete {name} ({uin}) from your contact list?")
        t.click_button(box["hwnd"], answer)
        t.wait_gone(box["hwnd"])

    def test_deleted_contact_stays_gone_after_signing_on_again(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        rows = t.wait_contacts([("Bob", 3), ("Carl", 1), ("Aaron", 2)])

        mark = self.server.mark()
        self.delete_user(t, rows[1], "Cancel")
        self.assertEqual([r["text"] for r in t.contacts()], ["Bob", "Carl", "Aaron"])
        self.assertEqual(self.server.frames(uin=ME, direction="in", kind="session", since=mark), [])

        self.delete_user(t, rows[1], "OK")
        self.assert_rows_drawn(t, t.wait_contacts([("Bob", 3), ("Aaron", 2)]))
        sent = self.wait_frames(ME, mark, 3)
        expected = [wire.edit_begin(), wire.delete_item(CARL, item_ids(0x0101)), wire.edit_end()]
        self.assertEqual(len(sent), 3)
        for got, want in zip(sent, expected):
            self.assertTrue(wire.same_frame(got, want), f"{wire.key(want)}: sent {got.hex()}, expected {want.hex()}")
        numbers = [wire.seq(f) for f in sent]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + 3)))
        self.server.wait_until(lambda: all(i[0] != item_name(CARL) for i in self.server.list_items(ME)),
                               what="Carl to leave the stored list")

        t.status("offline")
        t.wait_status_line("OFFLINE")
        self.assertEqual(t.contacts(), [])
        self.server.wait_offline(ME)
        t.sign_on(self.server, ME)
        self.assert_rows_drawn(t, t.wait_contacts([("Bob", 3), ("Aaron", 2)]))


if __name__ == "__main__":
    unittest.main()
