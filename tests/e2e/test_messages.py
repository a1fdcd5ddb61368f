"""Conversations as users have them: a contact writes and gets an answer, two Tovi programs
chat through the server (with UTF-8 and UCS-2 texts among them), messages left while the user
was offline, keep-alive frames mixed in among messages, and texts arriving for other
conversations while the user types in one."""
import unittest

import harness
import wire
from harness import lines
from oscar import Flap
from people import BOB, CARL, ME, ME_NICK, ME_PASSWORD, OTHER, OTHER_NICK, OTHER_PASSWORD, account

STRANGER = 2010020      # writes without being on the list


def message_tlv(frame):
    """TLV 0x0002 of a MessageFrame as it went out: the part the server relays unchanged."""
    at = 27 + frame[26]
    return frame[at:at + 4 + int.from_bytes(frame[at + 2:at + 4], "big")]


class ConversationTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl")]),
                account(CARL, nickname="Carl", status="online")]

    def signed_on(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        t.wait_contacts([("Carl", 1)])
        return t

    def test_contact_writes_and_the_typed_answer_reaches_them(self):
        t = self.signed_on()
        mark = self.server.mark()
        self.server.send_text(ME, CARL, "Hello, Tess!")
        window = t.wait_message_window(CARL)
        self.assertEqual(window["text"], "Carl")
        t.wait_history(window, "Carl:\nHello, Tess!\n")

        t.say(window, "Fine, thanks")
        sent = self.server.wait_frame(ME, "in", 0x04, 0x06, since=mark)
        self.assertTrue(wire.same_frame(sent, wire.message_frame(CARL, "Fine, thanks")), sent.hex())
        relayed = self.server.wait_frame(CARL, "out", 0x04, 0x07, since=mark, kind="virtual")
        self.assertTrue(relayed.endswith(message_tlv(sent)), relayed.hex())
        t.wait_history(window, f"Carl:\nHello, Tess!\n{ME_NICK}:\nFine, thanks\n")
        self.assertEqual(t.text(t.control(window["hwnd"], harness.INPUT_ID)["hwnd"]), "")
        self.assertEqual(t.focus()["focus"], t.control(window["hwnd"], harness.INPUT_ID)["hwnd"])

    def test_keep_alive_frames_among_messages_lose_none(self):
        t = self.signed_on()
        self.server.set_keepalive(0.05)
        self.server.send_text(ME, CARL, "one")
        window = t.wait_message_window(CARL)
        t.wait_history(window, "Carl:\none\n")
        keepalive = Flap(5)
        # Keep-alive frames between messages in one write, then the same cut inside the
        # keep-alive frame and inside the second message.
        self.server.send(ME, self.server.text_message(CARL, "two"), keepalive, self.server.text_message(CARL, "three"))
        first = self.server.text_message(CARL, "four")
        cut = len(first.payload) + 6 + 3
        self.server.send(ME, first, keepalive, self.server.text_message(CARL, "five"), pieces=[cut, 20])
        t.wait_history(window, "".join(f"Carl:\n{n}\n" for n in ("one", "two", "three", "four", "five")))
        sent = self.server.records(uin=ME, direction="out", kind="session", channel=5)
        self.assertGreaterEqual(len(sent), 2)

    def test_texts_as_long_as_a_frame_are_shown_whole_at_once(self):
        # One paragraph that long would keep the window busy for tens of seconds or more. The
        # window keeps some 65,000 characters: each text is shown whole, the newest in place of
        # the one before.
        t = self.signed_on()
        word = "".join(chr(97 + i % 26) for i in range(60000))
        words = "".join(" " if i % 10 == 9 else chr(97 + i % 26) for i in range(60000))
        window = None
        for text in (word, words):
            self.server.send_text(ME, CARL, text)
            window = window or t.wait_message_window(CARL)
            expected = f"Carl:\n{text}\n"
            try:
                harness.wait_for(lambda: harness.shown_in_short_paragraphs(t.history(window), expected),
                                 harness.WAIT, "the text whole")
            except AssertionError:
                shown = t.history(window)
                raise AssertionError(f"the conversation holds {len(shown)} characters, "
                                     f"its longest paragraph {max(map(len, shown.split(chr(10))))}") from None


class TypingTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl"), (BOB, 0x0102, "Bob")]),
                account(CARL, nickname="Carl", status="online"), account(BOB, nickname="Bob", status="online"),
                account(STRANGER, nickname="Stranger", status="online")]

    def test_texts_for_other_conversations_leave_the_keyboard_where_the_user_types(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        t.wait_contacts([("Bob", 1), ("Carl", 1)])
        # Carl's and Bob's windows open as their first texts arrive; the user moves them apart
        # and starts typing to Carl.
        self.server.send_text(ME, CARL, "Are you there?")
        carl = t.move(t.wait_message_window(CARL), 20, 300)
        self.server.send_text(ME, BOB, "Hi")
        bob = t.move(t.wait_message_window(BOB), 560, 300)
        t.wait_history(bob, "Bob:\nHi\n")
        carl_input = t.control(carl["hwnd"], harness.INPUT_ID)
        t.click(carl_input)
        t.type("abc")
        harness.wait_for(lambda: t.text(carl_input["hwnd"]) == "abc", what="the first letters in Carl's window")

        # While the user types, Bob writes again and a stranger writes for the first time.
        self.server.send_text(ME, BOB, "Still there?")
        self.server.send_text(ME, STRANGER, "Who am I?")
        t.wait_history(bob, "Bob:\nHi\nBob:\nStill there?\n")
        stranger = t.wait_message_window(STRANGER)
        t.wait_history(stranger, f"{STRANGER}:\nWho am I?\n")

        # The keyboard is still Carl's window's, Shift+Enter and all: the line break goes where
        # the caret is.
        t.type("def")
        t.key("Left", "shift+Return")
        t.type("g")
        harness.wait_for(lambda: lines(t.text(carl_input["hwnd"])) == "abcde\ngf",
                         what="the typed text in Carl's window")
        focus = t.focus()
        self.assertEqual(focus["active"], carl["hwnd"])
        self.assertEqual(focus["focus"], carl_input["hwnd"])
        for w in (bob, stranger):
            self.assertEqual(t.text(t.control(w["hwnd"], harness.INPUT_ID)["hwnd"]), "")
        self.assertEqual(t.history(carl), "Carl:\nAre you there?\n")


class OfflineMessagesTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl")],
                        offline=[(CARL, "Left while you were out"), (STRANGER, "Who am I?")]),
                account(CARL, nickname="Carl"), account(STRANGER, nickname="Stranger")]

    def test_waiting_messages_are_shown_then_deleted_on_the_server(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        carl = t.wait_message_window(CARL)
        self.assertEqual(carl["text"], "Carl")
        t.wait_history(carl, "Carl:\nLeft while you were out\n")
        stranger = t.wait_message_window(STRANGER)
        self.assertEqual(stranger["text"], str(STRANGER))
        t.wait_history(stranger, f"{STRANGER}:\nWho am I?\n")
        def meta_requests():
            return self.server.frames(uin=ME, direction="in", kind="session", family=0x15, subtype=0x02)
        harness.wait_for(lambda: any(wire.same_frame(f, wire.offline_delete(ME)) for f in meta_requests()),
                         what="the request to delete the offline messages")
        kinds = [("request" if wire.same_frame(f, wire.offline_request(ME)) else
                  "delete" if wire.same_frame(f, wire.offline_delete(ME)) else "other") for f in meta_requests()]
        self.assertEqual([k for k in kinds if k != "other"], ["request", "delete"])
        self.server.wait_until(lambda: not self.server.offline_messages(ME), what="the stored messages to go")


class ChatTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(OTHER, 0x0201, "Otto")]),
                account(OTHER, OTHER_PASSWORD, OTHER_NICK, buddies=[(ME, 0x0301, "Tess")])]

    def two_programs(self, x, y):
        """Tess (a) and Otto (b) signed on, each listing the other; Tess opens the conversation
        from her list with a double click, and it is moved to x, y."""
        a = self.start_tovi(ME, ME_PASSWORD, "a")
        b = self.start_tovi(OTHER, OTHER_PASSWORD, "b")
        a.sign_on(self.server, ME)
        b.sign_on(self.server, OTHER)
        row = a.wait_contacts([("Otto", 1)])[0]
        b.wait_contacts([("Tess", 1)])
        a.click(row, double=True)
        return a, b, a.move(a.wait_message_window(OTHER), x, y)

    def test_two_programs_chat_both_ways(self):
        a, b, at_a = self.two_programs(210, 40)
        self.assertEqual(at_a["text"], "Otto")
        mark = self.server.mark()
        a.say(at_a, "Hi Otto")
        at_b = b.move(b.wait_message_window(ME), 420, 400)
        self.assertEqual(at_b["text"], "Tess")
        b.wait_history(at_b, "Tess:\nHi Otto\n")
        sent = self.server.wait_frame(ME, "in", 0x04, 0x06, since=mark)
        self.assertTrue(wire.same_frame(sent, wire.message_frame(OTHER, "Hi Otto")), sent.hex())
        self.assertTrue(self.server.wait_frame(OTHER, "out", 0x04, 0x07, since=mark).endswith(message_tlv(sent)))

        b.say(at_b, "Hello Tess")
        a.wait_history(at_a, f"{ME_NICK}:\nHi Otto\nOtto:\nHello Tess\n")
        b.wait_history(at_b, f"Tess:\nHi Otto\n{OTHER_NICK}:\nHello Tess\n")

        # Texts in UTF-8 and in UCS-2 show their letters.
        self.server.send_text(ME, OTHER, "Grüße aus Köln", charset=0)
        self.server.send_text(ME, OTHER, "Zürich – naïve café", charset=2)
        a.wait_history(at_a, f"{ME_NICK}:\nHi Otto\nOtto:\nHello Tess\nOtto:\nGrüße aus Köln\nOtto:\nZürich – naïve café\n")

    def test_accented_texts_cross_both_ways_and_a_unicode_peer_reads_right(self):
        a, b, at_a = self.two_programs(160, 30)

        # The other Tovi announced that it reads UCS-2: a text beyond 7 bits goes to it so.
        mark = self.server.mark()
        a.say(at_a, "café naïve à la crème")
        sent = self.server.wait_frame(ME, "in", 0x04, 0x06, since=mark)
        self.assertTrue(wire.same_frame(sent, wire.message_frame(OTHER, "café naïve à la crème", takes_ucs2=True)),
                        sent.hex())
        at_b = b.move(b.wait_message_window(ME), 420, 390)
        b.wait_history(at_b, "Tess:\ncafé naïve à la crème\n")
        b.say(at_b, "grüße aus köln, schön!")
        a.wait_history(at_a, f"{ME_NICK}:\ncafé naïve à la crème\nOtto:\ngrüße aus köln, schön!\n")
        b.wait_history(at_b, f"Tess:\ncafé naïve à la crème\n{OTHER_NICK}:\ngrüße aus köln, schön!\n")

        # A Unicode peer writes in UCS-2.
        self.server.send_text(ME, OTHER, "Déjà vu: Ärger über Öl in Zürich", charset=2)
        a.wait_history(at_a, f"{ME_NICK}:\ncafé naïve à la crème\nOtto:\ngrüße aus köln, schön!\n"
                             "Otto:\nDéjà vu: Ärger über Öl in Zürich\n")


if __name__ == "__main__":
    unittest.main()
