"""Every language, from the keyboard to the wire to the screen: two Tovi programs send each other
texts in many scripts through the server, exactly; what goes on the wire to a peer whose client
reads UCS-2 and to one that does not; texts, nicknames, directory fields and reasons in other
scripts shown exactly; and characters typed on the keyboard, copied and pasted, kept as they
are. Every text is read back from the real controls as UTF-16."""
import unittest

import harness
import test_messages
import wire
from people import CARL, GROUP_ID, ME, ME_NICK, ME_PASSWORD, OTHER, OTHER_PASSWORD, account

# The scripts Tovi's users write, each alone and mixed with ASCII and Windows-1252 letters.
SCRIPTS = [
    ("Cyrillic", "Привет, как дела?"),
    ("Greek", "Καλημέρα κόσμε"),
    ("CJK", "日本語のテキスト、中文"),
    ("Arabic", "مرحبا بالعالم"),
    ("an emoji", "Emoji 😀 ok"),
    ("mixed", "Grüße – café, Привет, 日本 😀!"),
]
SEVEN_BIT = "Plain text, as ever"

FIND_ADD_TITLE = "Tovi - Find/Add Contacts"
BY_NAME, NICK_FIELD, LAST_FIELD, SEARCH, ADD_TO_LIST, RESULTS = 1028, 1031, 1033, 1034, 1035, 1036
REQUEST_TITLE, REASON = "Authorization Request", 1000
DETAILS_NICK, DETAILS_FIRST, DETAILS_LAST = 1020, 1021, 1022

DIMA, ANDRE, ELENI, MUELLER = 2010031, 2010032, 2010033, 2010034


def message_piece(frame):
    """The character set and text bytes of a MessageFrame's text fragment."""
    at = 27 + frame[26] + 4          # the TLV 0x0002 value
    at += 4 + int.from_bytes(frame[at + 2:at + 4], "big")   # past the capabilities fragment
    length = int.from_bytes(frame[at + 2:at + 4], "big") - 4
    return int.from_bytes(frame[at + 4:at + 6], "big"), frame[at + 8:at + 8 + length]


class TwoProgramsTest(harness.TestCase):
    # Tess and Otto, each in a Tovi of their own, as the conversation tests have them.
    ACCOUNTS = test_messages.ChatTest.ACCOUNTS
    two_programs = test_messages.ChatTest.two_programs

    def say_each(self, a, b, at_a, texts, takes_ucs2):
        """a pastes each text into the conversation and sends it; each frame is the one the text
        needs, and b shows every text exactly, in order."""
        at_b = None
        shown = ""
        for name, text in texts:
            with self.subTest(script=name):
                mark = self.server.mark()
                a.paste(a.control(at_a["hwnd"], harness.INPUT_ID), text)
                harness.wait_for(lambda: a.text(a.control(at_a["hwnd"], harness.INPUT_ID)["hwnd"]) == text,
                                 what=f"the {name} text in the input box")
                a.click(a.control(at_a["hwnd"], harness.SEND_ID))
                sent = self.server.wait_frame(ME, "in", 0x04, 0x06, since=mark)
                self.assertTrue(wire.same_frame(sent, wire.message_frame(OTHER, text, takes_ucs2)), sent.hex())
                if at_b is None:
                    at_b = b.move(b.wait_message_window(ME), 560, 380)
                shown += f"Tess:\n{text}\n"
                b.wait_history(at_b, shown)
        return at_b

    def test_every_script_reaches_the_other_program_exactly_as_ucs2(self):
        a, b, at_a = self.two_programs(40, 380)
        at_b = self.say_each(a, b, at_a, SCRIPTS + [("7-bit", SEVEN_BIT)], takes_ucs2=True)
        # The 7-bit text went as it always has, character set 0, byte for byte; the others as
        # UCS-2 big-endian, character set 2.
        sent = self.server.frames(uin=ME, direction="in", kind="session", family=0x04, subtype=0x06)
        self.assertEqual([message_piece(f)[0] for f in sent], [2] * len(SCRIPTS) + [0])
        self.assertEqual(message_piece(sent[-1])[1], SEVEN_BIT.encode("ascii"))
        self.assertEqual(message_piece(sent[4])[1], "Emoji 😀 ok".encode("utf-16-be"))  # the pair as it stands
        # What a types is echoed under the own nickname, unchanged.
        a.wait_history(at_a, "".join(f"{ME_NICK}:\n{text}\n" for _, text in SCRIPTS + [("", SEVEN_BIT)]))
        # The other way too.
        mark = self.server.mark()
        b.paste(b.control(at_b["hwnd"], harness.INPUT_ID), "Ответ: ελληνικά, 日本 😀")
        b.click(b.control(at_b["hwnd"], harness.SEND_ID))
        sent = self.server.wait_frame(OTHER, "in", 0x04, 0x06, since=mark)
        self.assertEqual(message_piece(sent), (2, "Ответ: ελληνικά, 日本 😀".encode("utf-16-be")))
        self.assertTrue(a.history(at_a).endswith("Otto:\nОтвет: ελληνικά, 日本 😀\n"), a.history(at_a))

    def test_a_peer_without_the_capability_gets_its_code_page_or_ucs2(self):
        # b's client is taken as one that never announced the UTF-8-messages capability.
        self.server.set_utf8_capability(OTHER, False)
        a, b, at_a = self.two_programs(40, 380)
        texts = [("Windows-1252", "Grüße, café crème"), ("Cyrillic", "Привет"), ("7-bit", SEVEN_BIT)]
        self.say_each(a, b, at_a, texts, takes_ucs2=False)
        sent = self.server.frames(uin=ME, direction="in", kind="session", family=0x04, subtype=0x06)
        self.assertEqual([message_piece(f) for f in sent],
                         [(3, "Grüße, café crème".encode("cp1252")), (2, "Привет".encode("utf-16-be")),
                          (0, SEVEN_BIT.encode("ascii"))])


class ReceivedTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(DIMA, 0x0101, "Дмитрий"), (ELENI, 0x0103, "Ελένη")]),
                account(DIMA, nickname="Дима", first="Дмитрий", last="Иванов", status="online"),
                account(ANDRE, nickname="André", status="online"),
                account(ELENI, nickname="Ελένη", status="online"),
                account(MUELLER, nickname="Müller", first="Jörg", last="Müller"),
                account(OTHER, OTHER_PASSWORD, "Наташа", "Наталья", "Смирнова", "nat@example.org"),
                account(CARL, nickname="Carl")]

    def test_texts_nicknames_directory_fields_and_reasons_are_shown_exactly(self):
        # A nickname an older client stored in its own code page (Windows-1252 bytes).
        self.server.add_list_item(ME, ANDRE, GROUP_ID, 0x0102, 0, [(0x0131, "André".encode("cp1252"))])
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        # Other scripts sort before the 7-bit letters, as bytes of 0x80 and above always did.
        t.wait_contacts([("Ελένη", 1), ("Дмитрий", 1), ("André", 1)])

        # A UCS-2 peer, a UTF-8 one and an 8-bit one.
        self.server.send_text(ME, ELENI, "Γεια σου! 😀", charset=2)
        self.server.send_text(ME, DIMA, "Как дела? 日本", charset=0)
        self.server.send_text(ME, ANDRE, "Ça va très bien", charset=3)
        for uin, name, text in [(ELENI, "Ελένη", "Γεια σου! 😀"), (DIMA, "Дмитрий", "Как дела? 日本"),
                                (ANDRE, "André", "Ça va très bien")]:
            window = t.wait_message_window(uin)
            self.assertEqual(window["text"], name)
            t.wait_history(window, f"{name}:\n{text}\n")
            t.driver.call("post", window["hwnd"], 0x0010, 0, 0)  # WM_CLOSE: out of the way
            t.wait_gone(window["hwnd"])

        # An authorization request whose reason is UTF-8.
        self.server.send_auth_request(ME, CARL, "Добавь меня, пожалуйста 😀".encode("utf-8"))
        request = t.wait_window(cls=harness.DIALOG_CLASS, text=REQUEST_TITLE, visible=True)
        self.assertEqual(t.control(request["hwnd"], REASON)["text"], "Добавь меня, пожалуйста 😀")
        t.driver.call("post", request["hwnd"], 0x0010, 0, 0)
        t.wait_gone(request["hwnd"])

        # The directory: a name search in Cyrillic goes out in UTF-8 (it has no Windows-1252
        # form), one in German in Windows-1252; the server finds both, and their fields are shown
        # exactly.
        t.menu(0, "a")
        window = t.move(t.wait_window(cls=harness.DIALOG_CLASS, text=FIND_ADD_TITLE, visible=True), 300, 40)
        hwnd = window["hwnd"]
        results = t.control(hwnd, RESULTS)["hwnd"]
        t.click(t.control(hwnd, BY_NAME))
        self.search(t, hwnd, "Наташа", [str(OTHER), "Наташа", "Наталья", "Смирнова", "nat@example.org", ""])

        # Added to the list: the row shows the nickname, the list item keeps it in UTF-8.
        t.click(t.rows(results, columns=6)[0])
        mark = self.server.mark()
        t.click(t.control(hwnd, ADD_TO_LIST))
        sent = self.wait_frames(ME, mark, 5)
        n = len(str(OTHER))
        ids = sent[1][18 + n:22 + n]
        self.assertTrue(wire.same_frame(sent[1], wire.add_item(OTHER, ids, "Наташа")), sent[1].hex())
        t.wait_contacts([("Ελένη", 1), ("Дмитрий", 1), ("André", 1), ("Наташа", 2)])
        stored = [i for i in self.server.list_items(ME) if i[0] == str(OTHER)]
        self.assertEqual(stored[0][4], [(0x0131, "Наташа".encode("utf-8")), (0x0066, b"")])

        self.search(t, hwnd, "Müller", [str(MUELLER), "Müller", "Jörg", "Müller", "", ""])
        search = self.server.frames(uin=ME, direction="in", kind="session", family=0x15, subtype=0x02)[-1]
        self.assertIn(b"M\xfcller\x00", search)

    def search(self, t, hwnd, nickname, found):
        """A name search for `nickname`, pasted into the emptied field: the frame it sends, and the
        one row it finds."""
        field = t.control(hwnd, NICK_FIELD)
        t.click(field)
        t.key("End", "shift+Home", "BackSpace")
        mark = self.server.mark()
        t.paste(field, nickname)
        harness.wait_for(lambda: t.text(field["hwnd"]) == nickname, what="the nickname in its field")
        t.click(t.control(hwnd, SEARCH))
        sent = self.server.wait_frame(ME, "in", 0x15, 0x02, since=mark)
        self.assertTrue(wire.same_frame(sent, wire.search_by_name(ME, nickname=nickname)), sent.hex())
        results = t.control(hwnd, RESULTS)["hwnd"]
        rows = harness.wait_for(lambda: t.rows(results, columns=6), what=f"the search result for {nickname}")
        self.assertEqual([r["columns"] for r in rows], [found])


class KeyboardTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(DIMA, 0x0101, "Дмитрий")]),
                account(DIMA, nickname="Дима", status="online")]

    def test_typed_characters_reach_the_input_the_history_the_wire_and_the_clipboard_unchanged(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        row = t.wait_contacts([("Дмитрий", 1)])[0]
        t.click(row, double=True)
        window = t.move(t.wait_message_window(DIMA), 200, 200)
        hwnd = window["hwnd"]
        typed = "Привет ё Ωμέγα ñ 日本 😀"
        t.warm_keymap()
        t.click(t.control(hwnd, harness.INPUT_ID))
        t.type(typed)
        harness.wait_for(lambda: t.text(t.control(hwnd, harness.INPUT_ID)["hwnd"]) == typed,
                         what="the typed text in the input box")
        mark = self.server.mark()
        t.click(t.control(hwnd, harness.SEND_ID))
        sent = self.server.wait_frame(ME, "in", 0x04, 0x06, since=mark)
        self.assertEqual(message_piece(sent), (2, typed.encode("utf-16-be")))
        t.wait_history(window, f"{ME_NICK}:\n{typed}\n")

        # Copied from the history and pasted into the input: the same characters, an emoji
        # received from the contact among them.
        self.server.send_text(ME, DIMA, "И тебе 🙂", charset=2)
        t.wait_history(window, f"{ME_NICK}:\n{typed}\nДмитрий:\nИ тебе 🙂\n")
        both = f"{ME_NICK}:\n{typed}\nДмитрий:\nИ тебе 🙂\n"
        t.click(t.control(hwnd, harness.HISTORY_ID))
        t.key("ctrl+a", "ctrl+c")
        harness.wait_for(lambda: harness.untimed(harness.lines(t.clipboard())) == both,
                         what="the history on the clipboard")
        t.click(t.control(hwnd, harness.INPUT_ID))
        t.key("ctrl+v")
        input_box = t.control(hwnd, harness.INPUT_ID)["hwnd"]
        harness.wait_for(lambda: harness.untimed(harness.lines(t.text(input_box))) == both,
                         what="the pasted history in the input")


if __name__ == "__main__":
    unittest.main()
