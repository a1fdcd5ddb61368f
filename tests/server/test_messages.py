"""Presence broadcasts, message relay, offline storage and delivery, and the message hooks."""
import struct
import unittest

from fixture import ServerTest, ic

ANN = {"uin": 10001, "password": "pw", "nickname": "Ann", "list": {"buddies": [{"uin": 10002, "id": 1}]}}
BEE = {"uin": 10002, "password": "pw", "nickname": "Bee", "list": {"buddies": [{"uin": 10001, "id": 1}]}}
CY = {"uin": 10003, "password": "pw", "nickname": "Cy"}
ECHO = {"uin": 10009, "password": "pw", "bot": {"reply": "echo", "delay": 0}}


def user_info_and_rest(data):
    """(sender, [user-info TLVs], bytes after them) of a (03,0B) or the tail of a (04,07)."""
    n = data[0]
    sender = data[1:1 + n]
    count = struct.unpack_from(">H", data, 3 + n)[0]
    at, tlvs = 5 + n, []
    for _ in range(count):
        t, length = struct.unpack_from(">HH", data, at)
        tlvs.append((t, data[at + 4:at + 4 + length]))
        at += 4 + length
    return sender, tlvs, data[at:]


def status_of(frame):
    return dict(user_info_and_rest(frame.data)[1])[6]


def meta_type(frame):
    return struct.unpack_from("<H", frame.data, 10)[0]


class PresenceTest(ServerTest):
    ACCOUNTS = [ANN, BEE, CY]

    def test_status_changes_reach_only_the_accounts_that_list_one(self):
        bee, cy = self.session(10002), self.session(10003)
        ann = self.session(10001, status=0x0000)
        arrived = bee.read_until(3, 0x0B)[-1]
        self.assertEqual(user_info_and_rest(arrived.data)[0], b"10001")
        self.assertEqual(status_of(arrived), bytes.fromhex("10000000"))
        steps = [
            ((0x0002, 0x0001), (3, 0x0B)),   # away
            ((0x0002, 0x0100), (3, 0x0C)),   # invisible looks like leaving
            ((0x0002, 0x0005), (3, 0x0B)),   # NA: back in sight
            ((0x0002, 0x0000), (3, 0x0B)),
        ]
        for (flags, word), key in steps:
            with self.subTest(status=word):
                ann.send_snac(1, 0x1E, ic.tlv(6, struct.pack(">HH", flags, word)), request_id=0x1E)
                seen = bee.read()
                self.assertEqual(seen.key, key)
                self.assertEqual(seen.data[:6], b"\x0510001")
                if key == (3, 0x0B):
                    self.assertEqual(status_of(seen), struct.pack(">HH", flags, word))
        ann.close()
        self.assertEqual(bee.read().key, (3, 0x0C))
        self.assertEqual([f.key for f in self.ask_short_info(cy, 10003)], [(0x15, 3)])

    def test_changing_status_while_invisible_tells_nobody(self):
        bee = self.session(10002)
        ann = self.session(10001, status=0x0100)
        for word in (0x0100, 0x0100):
            ann.send_snac(1, 0x1E, ic.tlv(6, struct.pack(">HH", 0, word)))
        self.assertEqual([f.key for f in self.ask_short_info(bee, 10002)], [(0x15, 3)])


class RelayTest(ServerTest):
    ACCOUNTS = [ANN, BEE, CY, ECHO]

    def test_message_is_relayed_with_the_senders_information_and_acknowledged(self):
        bee, ann = self.session(10002), self.session(10001)
        bee.read_until(3, 0x0B)
        ann.read_until(3, 0x0B)
        texts = [b"x", b"Hello, Bee!", b"two\r\nlines", bytes(range(0x80, 0x100)), b"L" * 511]
        for text in texts:
            with self.subTest(text=text[:12]):
                sent = ic.message(10002, text)
                ann.send_snac(4, 6, sent, request_id=0x10006)
                got = bee.read()
                self.assertEqual(got.key, (4, 7))
                self.assertEqual(got.data[:10], sent[:10])        # cookie and channel 1
                sender, info, rest = user_info_and_rest(got.data[10:])
                self.assertEqual(sender, b"10001")
                self.assertIn(6, dict(info))
                self.assertTrue({2, 5}.isdisjoint(dict(info)), "user info must not look like a message")
                fragments = ic.parse_tlvs(sent[16:])[0][1]
                self.assertEqual(rest, ic.tlv(2, fragments))
                ack = ann.read()
                self.assertEqual(ack.key, (4, 0x0C))
                self.assertEqual(ack.data, sent[:10] + b"\x0510002")

    def test_undeliverable_messages_get_an_error(self):
        ann = self.session(10001)
        without_store = ic.message(10003, b"hi")[:-4]     # no TLV 6: do not keep it
        for name, data in [("unknown account", ic.message(77777, b"hi")),
                           ("offline, not to be stored", without_store)]:
            with self.subTest(name):
                ann.send_snac(4, 6, data, request_id=0x10006)
                error = ann.read()
                self.assertEqual(error.key, (4, 1))
                self.assertEqual(error.data, b"\x00\x04")
        self.assertEqual(self.server.offline_messages(10003), [])

    def test_offline_message_is_kept_delivered_at_sign_on_and_deleted_on_request(self):
        ann = self.session(10001)
        ann.send_snac(4, 6, ic.message(10003, b"see you"), request_id=0x10006)
        self.assertEqual(ann.read().key, (4, 0x0C))
        self.assertEqual(self.server.offline_messages(10003), [(10001, 1, b"see you")])
        cy = self.session(10003)
        record, end = cy.offline
        self.assertEqual(meta_type(record), 0x0041)
        body = record.data[14:]
        self.assertEqual(body[:4], struct.pack("<I", 10001))
        self.assertEqual(body[10:], bytes([1, 0]) + struct.pack("<H", 8) + b"see you\x00")
        self.assertEqual(meta_type(end), 0x0042)
        self.assertEqual(end.data, ic.tlv(1, struct.pack("<HIHH", 9, 10003, 0x42, 2) + b"\x00"))
        cy.send_snac(0x15, 2, ic.meta(10003, 0x003E, 0x11), request_id=0x20001)
        self.server.wait_until(lambda: not self.server.accounts[10003].offline)
        cy.close()
        self.server.wait_offline(10003)
        again = self.session(10003)
        self.assertEqual([meta_type(f) for f in again.offline], [0x0042])

    def test_delete_keeps_a_message_stored_after_the_delivery(self):
        self.server.store_offline(10003, 10001, "first")
        cy = self.session(10003)
        self.assertEqual(len(cy.offline), 2)
        self.server.store_offline(10003, 10002, "later")
        cy.send_snac(0x15, 2, ic.meta(10003, 0x003E, 0x11))
        self.server.wait_until(lambda: len(self.server.accounts[10003].offline) == 1)
        self.assertEqual(self.server.offline_messages(10003), [(10002, 1, b"later")])

    def test_ucs2_text_stored_offline_becomes_utf8(self):
        ann = self.session(10001)
        text = "Zoë ☺".encode("utf-16-be")
        frag = b"\x05\x01\x00\x01\x01\x01\x01" + struct.pack(">HHH", len(text) + 4, 2, 0) + text
        ann.send_snac(4, 6, bytes(8) + b"\x00\x01\x0510003" + ic.tlv(2, frag) + ic.tlv(6))
        self.server.wait_until(lambda: self.server.accounts[10003].offline)
        self.assertEqual(self.server.offline_messages(10003)[0][2], "Zoë ☺".encode())

    def test_hooks_send_typed_and_ucs2_messages(self):
        bee = self.session(10002)
        self.server.send_typed(10002, 10001, 6, b"Ann\xfeA\xfeB\xfea@b\xfe0\xfeplease")
        typed = bee.read()
        self.assertEqual(typed.key, (4, 7))
        self.assertEqual(typed.data[8:10], b"\x00\x04")
        _, _, rest = user_info_and_rest(typed.data[10:])
        text = b"Ann\xfeA\xfeB\xfea@b\xfe0\xfeplease\x00"
        value = struct.pack("<I", 10001) + b"\x06\x00" + struct.pack("<H", len(text)) + text
        self.assertEqual(rest, ic.tlv(5, value))
        self.server.send_text(10002, 10001, "Zoë", charset=2)
        ucs2 = bee.read()
        _, _, rest = user_info_and_rest(ucs2.data[10:])
        fragments = bytes.fromhex("0501000101" "0101000a" "00020000") + "Zoë".encode("utf-16-be")
        self.assertEqual(rest, ic.tlv(2, fragments))

    def test_echo_bot_answers_with_the_same_fragments(self):
        ann = self.session(10001)
        sent = ic.message(10009, b"ping \xe9")
        ann.send_snac(4, 6, sent)
        frames = ann.read_until(4, 7)
        sender, _, rest = user_info_and_rest(frames[-1].data[10:])
        self.assertEqual(sender, b"10009")
        self.assertEqual(rest, ic.tlv(2, ic.parse_tlvs(sent[16:])[0][1]))


def typing(to_uin, notice, cookie=bytes(8)):
    """The data of a client's SNAC(04,14)."""
    name = str(to_uin).encode()
    return cookie + b"\x00\x01" + bytes([len(name)]) + name + struct.pack(">H", notice)


class TypingTest(ServerTest):
    ACCOUNTS = [ANN, BEE, CY]

    def test_notices_reach_the_named_contact_as_from_the_sender(self):
        bee = self.session(10002)
        ann = self.session(10001)
        for notice in (2, 1, 0):
            with self.subTest(notice=notice):
                ann.send_snac(4, 0x14, typing(10002, notice, cookie=bytes(range(8))), request_id=0x14)
                seen = bee.read_until(4, 0x14)[-1]
                self.assertEqual(seen.data, bytes(range(8)) + b"\x00\x01\x0510001" + struct.pack(">H", notice))

    def test_a_contact_that_did_not_ask_for_notices_gets_none(self):
        cy = self.session(10003, icbm_flags=0x03)
        ann = self.session(10001)
        ann.send_snac(4, 0x14, typing(10003, 2))
        ann.send_snac(4, 6, ic.message(10003, b"after the notice"))
        self.assertEqual(cy.read().key, (4, 7))

    def test_a_notice_to_someone_not_there_goes_nowhere_and_the_session_goes_on(self):
        ann = self.session(10001)
        for to in (10003, 99999):  # offline, no such account
            ann.send_snac(4, 0x14, typing(to, 2))
        self.assertEqual([f.key for f in self.ask_short_info(ann, 10001)], [(0x15, 3)])

    def test_the_hook_sends_a_notice_from_anyone(self):
        bee = self.session(10002)
        self.server.send_typing(10002, 10001, 2)
        seen = bee.read()
        self.assertEqual(seen.key, (4, 0x14))
        self.assertEqual(seen.data, bytes(8) + b"\x00\x01\x0510001\x00\x02")


class OfflineDateTest(ServerTest):
    ACCOUNTS = [ANN, CY]

    def test_a_stored_message_carries_the_utc_date_it_was_given(self):
        given = [("2024-06-01 09:30", (2024, 6, 1, 9, 30)),
                 ([2024, 2, 29, 23, 59], (2024, 2, 29, 23, 59)),
                 (1717250709, (2024, 6, 1, 14, 5))]
        for when, _ in given:
            self.server.store_offline(10003, 10001, "old", when=when)
        cy = self.session(10003)
        records = [f for f in cy.offline if meta_type(f) == 0x0041]
        self.assertEqual(len(records), len(given))
        for record, (when, (year, month, day, hour, minute)) in zip(records, given):
            with self.subTest(when=when):
                body = record.data[14:]
                self.assertEqual(body[4:10], struct.pack("<HBBBB", year, month, day, hour, minute))


if __name__ == "__main__":
    unittest.main()
