"""The login as today's servers and users expect it, through the real windows: the MD5 login
byte for byte (keys of any length, a reply in another order, each refusal), whole passwords
of up to 16 characters entered in Options and kept across a restart, the login form an older
Tovi stored, and a long login host name with the proxy given by name."""
import unittest

import harness
import wire
from people import ME, ME_NICK, account
from socks4_proxy import Socks4Proxy  # tools/, on the path through harness

ERROR_TITLE = "Tovi - Error"
LOGIN_ERROR = "Login error encountered. Check that both your uin and password are correct."
RATE_LIMITED = "The server refused the login for now (too many attempts). Try again in a few minutes."
PROXY_ERROR = "Cannot connect to Socks4 proxy!"
# The Options dialog's fields and boxes.
UIN, PASSWORD, HOST, PORT = 1002, 1003, 1004, 1005
USE_PROXY, PROXY_HOST, PROXY_PORT, MD5_LOGIN, SAVE = 1000, 1001, 1007, 1020, 1010

# Accounts with passwords of 8, 9 and 16 characters.
EIGHT, NINE, SIXTEEN = 2010101, 2010102, 2010103
PASSWORDS = {EIGHT: "Abcdefgh", NINE: "Abcdefghi", SIXTEEN: "AbcdefghIjklmnop"}
MD5_PASSWORD = "tovi-md5"


class LoginTest(harness.TestCase):
    ACCOUNTS = [account(ME, MD5_PASSWORD, ME_NICK)] + [account(u, p) for u, p in PASSWORDS.items()]

    def auth_frames(self, uin, since):
        return self.server.frames(uin=uin, direction="in", kind="auth", since=since)

    def assert_box(self, t, text, owner):
        box = t.wait_message_box(ERROR_TITLE)
        self.assertEqual(box["message"], text)
        self.assertEqual(box["owner"], owner)
        t.click_button(box["hwnd"], "OK")
        t.wait_gone(box["hwnd"], what="the message box to close")

    def test_the_md5_login_byte_for_byte_with_keys_of_any_length_and_the_reply_in_any_order(self):
        t = self.start_tovi(ME, MD5_PASSWORD, md5login=1)
        cases = [("a key of 10 digits", b"4815162342", None), ("an empty key", b"", None),
                 ("a key of 255 bytes", bytes(range(1, 256)), None),
                 ("the reply's TLVs in another order", b"77", [0x0006, 0x0005, 0x0001])]
        first = True
        for name, key, order in cases:
            with self.subTest(name):
                mark = self.server.mark()
                self.server.md5_key(key, uin=ME)
                self.server.order_login_reply(order)
                t.sign_on(self.server, ME)
                sent = self.auth_frames(ME, mark)
                expected = [wire.md5_opening_frame(), wire.md5_key_request(ME),
                            wire.md5_login_request(ME, MD5_PASSWORD, key), wire.close_frame()]
                self.assertEqual(len(sent), len(expected), [f.hex() for f in sent])
                for got, want in zip(sent, expected):
                    self.assertTrue(wire.same_frame(got, want), f"sent {got.hex()}, expected {want.hex()}")
                numbers = [wire.seq(f) for f in sent]
                self.assertEqual(numbers, list(range(numbers[0], numbers[0] + 4)))
                if first:
                    self.assertEqual(numbers[0], 1, "the first frames of the process")
                    first = False
                reply = self.server.frames(uin=ME, direction="out", kind="auth", since=mark)[-1]
                self.assertEqual(wire.key(reply), (0x17, 0x03))
                signon = self.server.frames(uin=ME, direction="in", kind="session", since=mark)[0]
                self.assertTrue(wire.same_frame(signon, wire.signon_frame(wire.tlvs(reply[16:])[0x0006])))
                t.status("offline")
                t.wait_status_line("OFFLINE")
                self.server.wait_offline(ME)

    def test_md5_refusals_show_what_the_roasted_ones_show(self):
        t = self.start_tovi(ME, "not-the-password", md5login=1)
        for name, code, text in [("a wrong password", None, LOGIN_ERROR), ("an unknown Uin", 0x0001, LOGIN_ERROR),
                                 ("too many attempts", 0x0018, RATE_LIMITED), ("another code", 0x0011, LOGIN_ERROR)]:
            with self.subTest(name):
                mark = self.server.mark()
                if code is not None:
                    self.server.refuse_login(code, uin=ME)
                t.status("online")
                self.assert_box(t, text, t.main["hwnd"])
                self.assertEqual([wire.key(f) for f in self.auth_frames(ME, mark)],
                                 [("channel", 1), (0x17, 0x06), (0x17, 0x02), ("channel", 4)])
                t.wait_status_line("OFFLINE")
        self.assertEqual(self.server.frames(direction="in", kind="session"), [])

    def test_passwords_of_8_9_and_16_characters_entered_in_options_sign_on_after_a_restart(self):
        t = self.start_tovi("", "")
        for uin, password in PASSWORDS.items():
            with self.subTest(length=len(password)):
                options = t.open_options()
                t.enter(options, UIN, str(uin))
                t.enter(options, PASSWORD, password)
                # The longest one goes by the MD5 login, ticked here too.
                t.tick(options, MD5_LOGIN, len(password) == 16)
                t.click_button(options["hwnd"], "&Save and Exit")
                t.wait_gone(options["hwnd"], what="Options to close")
                self.assertEqual(t.message_boxes(), [], "a box after saving")
                t.exit()
                t.relaunch()
                mark = self.server.mark()
                t.sign_on(self.server, uin)
                sent = self.auth_frames(uin, mark)
                if len(password) == 16:
                    out = self.server.frames(uin=uin, direction="out", kind="auth", since=mark)
                    key = next(f for f in out if wire.key(f) == (0x17, 0x07))[18:]
                    self.assertTrue(wire.same_frame(sent[2], wire.md5_login_request(uin, password, key)))
                else:
                    self.assertTrue(wire.same_frame(sent[0], wire.login_frame(uin, password)), sent[0].hex())
                t.status("offline")
                t.wait_status_line("OFFLINE")

    def test_the_login_an_older_tovi_stored_is_read(self):
        # The 24-byte login alone, as every Tovi before this one stored it.
        t = self.start_tovi(EIGHT, PASSWORDS[EIGHT], older=1)
        t.sign_on(self.server, EIGHT)
        self.assertTrue(wire.same_frame(self.auth_frames(EIGHT, 0)[0], wire.login_frame(EIGHT, PASSWORDS[EIGHT])))


class LongNamesTest(harness.TestCase):
    ACCOUNTS = [account(ME, MD5_PASSWORD, ME_NICK)]

    def proxy(self, **options):
        p = Socks4Proxy(**options).start()
        self.addCleanup(p.stop)
        return p

    def enter_connection(self, t, host, proxy_host, proxy_port):
        options = t.open_options()
        t.enter(options, HOST, host)
        t.tick(options, USE_PROXY, True)
        t.enter(options, PROXY_HOST, proxy_host)
        t.enter(options, PROXY_PORT, str(proxy_port))
        self.assertEqual(t.text(t.control(options["hwnd"], HOST)["hwnd"]), host)
        t.click_button(options["hwnd"], "&Save and Exit")
        t.wait_gone(options["hwnd"], what="Options to close")

    def test_a_200_character_login_host_and_a_proxy_by_name_sign_on_through_the_proxy(self):
        # No resolver here knows a 200-character name, so the login host is the address in
        # the long form the system's own reader takes (leading zeros, the first field octal).
        host = "0" * 191 + "177.0.0.1"
        self.assertEqual(len(host), 200)
        proxy = self.proxy()
        t = self.start_tovi(ME, MD5_PASSWORD)
        self.enter_connection(t, host, "localhost", proxy.port)
        t.sign_on(self.server, ME)
        requests = proxy.wait_requests(2)
        self.assertEqual([(r.address, r.port) for r in requests],
                         [("127.0.0.1", self.server.auth_port), ("127.0.0.1", self.server.session_port)])
        t.exit()
        t.relaunch()
        options = t.open_options()
        self.assertEqual(t.text(t.control(options["hwnd"], HOST)["hwnd"]), host, "kept across a restart")
        self.assertEqual(t.text(t.control(options["hwnd"], PROXY_HOST)["hwnd"]), "localhost")
        t.click_button(options["hwnd"], "&Cancel")

    def test_a_proxy_name_that_does_not_resolve_is_told_and_nothing_is_sent(self):
        t = self.start_tovi(ME, MD5_PASSWORD)
        self.enter_connection(t, "127.0.0.1", "no-such-proxy.invalid", 1080)
        t.status("online")
        box = t.wait_message_box(ERROR_TITLE)
        self.assertEqual(box["message"], PROXY_ERROR)
        t.click_button(box["hwnd"], "OK")
        t.wait_status_line("OFFLINE")
        self.assertEqual([c for c in self.server.connection_list() if c["kind"] != "virtual"], [])


if __name__ == "__main__":
    unittest.main()
