"""Signing on and off as a user sees it: the list after sign-on (whole or in parts), a wrong
password, an unknown host, a SOCKS4 proxy that relays or refuses, and a connection the server
drops."""
import time
import unittest

import harness
import wire
from people import AARON, BOB, CARL, ME, ME_NICK, ME_PASSWORD, account, item_ids
from socks4_proxy import Socks4Proxy  # tools/, on the path through harness

FIND_ADD_TITLE = "Tovi - Find/Add Contacts"
ERROR_TITLE = "Tovi - Error"
ICON_INVISIBLE, ICON_ONLINE, ICON_OFFLINE, ICON_AWAY, ICON_NA = 16, 17, 18, 19, 20
ADD_USER = 0   # the first item of "&Menu"

# Carl online, Bob away, Aaron offline: presence first, then the alphabet, puts Bob first.
ACCOUNTS = [
    account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl"), (BOB, 0x0102, "Bob"), (AARON, 0x0103, "Aaron")]),
    account(CARL, nickname="Carl", status="online"),
    account(BOB, nickname="Bob", status="away"),
    account(AARON, nickname="Aaron"),
]
SIGNED_ON_ROWS = [("Bob", 3), ("Carl", 1), ("Aaron", 2)]


def socks4_request(port):
    return bytes([4, 1]) + port.to_bytes(2, "big") + bytes([127, 0, 0, 1, 0])


class Base(harness.TestCase):
    ACCOUNTS = ACCOUNTS

    def assert_offline_state(self, t):
        """What the window shows without a session."""
        self.assertEqual(t.status_line(), "OFFLINE")
        self.assertEqual(t.contacts(), [])
        t.wait_tray_icon(ICON_OFFLINE)
        self.assertFalse(t.menu_item_enabled(0, ADD_USER), '"&Add User" is enabled while offline')

    def assert_box(self, t, title, text, owner):
        box = t.wait_message_box(title)
        self.assertEqual(box["message"], text)
        self.assertEqual(box["owner"], owner)
        t.click_button(box["hwnd"], "OK")
        t.wait_gone(box["hwnd"], what="the message box to close")

    def assert_login_and_sign_on(self, password):
        """The login connection carried the login and close frames, the session connection the
        sign-on frame with the issued cookie and the answers, numbered 1, 2, 3, ... in order."""
        auth_in = self.server.frames(uin=ME, direction="in", kind="auth")
        self.assertEqual(len(auth_in), 2)
        self.assertTrue(wire.same_frame(auth_in[0], wire.login_frame(ME, password)), auth_in[0].hex())
        self.assertTrue(wire.same_frame(auth_in[1], wire.close_frame()), auth_in[1].hex())
        reply = self.server.frames(uin=ME, direction="out", kind="auth")[-1]
        cookie = wire.tlvs(reply[6:])[0x0006]
        session_in = self.server.frames(uin=ME, direction="in", kind="session")
        expected = [wire.signon_frame(cookie)] + wire.sign_on_answers(ME)
        self.assertGreaterEqual(len(session_in), len(expected))
        for got, want in zip(session_in, expected):
            self.assertTrue(wire.same_frame(got, want), f"{wire.key(want)}: sent {got.hex()}, expected {want.hex()}")
        numbers = [wire.seq(f) for f in auth_in + session_in[:len(expected)]]
        self.assertEqual(numbers, list(range(1, len(numbers) + 1)))

    def server_connections(self):
        """Connections of clients (the contacts the server plays are not)."""
        return [c for c in self.server.connection_list() if c["kind"] != "virtual"]


class ConnectTest(Base):
    def test_sign_on_shows_the_list_by_presence_then_name(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        # A top-most tool window titled Tovi, where the stored position puts it.
        main = t.main
        self.assertEqual(main["text"], "Tovi")
        self.assertEqual(main["style"] & 0x00CF0000, 0x00CF0000)
        self.assertEqual(main["exstyle"] & 0x88, 0x88)
        x, y, width, height = t.prefix.main_position
        self.assertEqual(main["rect"], [x, y, x + width, y + height])
        self.assert_offline_state(t)
        t.sign_on(self.server, ME)
        rows = t.wait_contacts(SIGNED_ON_ROWS)
        self.assertEqual([(r["uin"], r["item_ids"]) for r in rows],
                         [(BOB, item_ids(0x0102)), (CARL, item_ids(0x0101)), (AARON, item_ids(0x0103))])
        self.assert_rows_drawn(t, rows)
        t.wait_tray_icon(ICON_ONLINE)
        self.assertTrue(t.menu_item_enabled(0, ADD_USER), '"&Add User" stays grayed after sign-on')
        self.assert_login_and_sign_on(ME_PASSWORD)
        t.menu(0, "a")
        t.wait_window(cls=harness.DIALOG_CLASS, text=FIND_ADD_TITLE, visible=True)

    def test_wrong_password_is_refused_with_the_login_error(self):
        t = self.start_tovi(ME, "wrong")
        t.status("online")
        self.assert_box(t, ERROR_TITLE, "Login error encountered. Check that both your uin and password are correct.",
                        t.main["hwnd"])
        auth_in = self.server.frames(uin=ME, direction="in", kind="auth")
        self.assertEqual([wire.key(f) for f in auth_in], [("channel", 1), ("channel", 4)])
        self.assertTrue(wire.same_frame(auth_in[0], wire.login_frame(ME, "wrong")))
        self.assertEqual(self.server.frames(direction="in", kind="session"), [])
        self.assert_offline_state(t)

    def test_unknown_host_is_named_and_nothing_is_sent(self):
        t = self.start_tovi(ME, ME_PASSWORD, host="no-such-host.invalid")
        t.status("online")
        self.assert_box(t, ERROR_TITLE, "Bad host name!", t.main["hwnd"])
        self.assertEqual(self.server_connections(), [])
        self.assert_offline_state(t)

    def test_dropped_connection_shows_offline_and_online_signs_on_again(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        t.wait_contacts(SIGNED_ON_ROWS)
        self.server.drop(ME)
        t.wait_status_line("OFFLINE")
        self.assert_offline_state(t)
        mark = self.server.mark()
        t.sign_on(self.server, ME)
        self.assert_rows_drawn(t, t.wait_contacts(SIGNED_ON_ROWS))
        t.wait_tray_icon(ICON_ONLINE)
        again = self.server.frames(uin=ME, direction="in", kind="session", since=mark)
        answers = wire.sign_on_answers(ME)
        self.assertEqual([wire.key(f) for f in again[1:1 + len(answers)]], [wire.key(f) for f in answers])


class SignOnAtStartTest(Base):
    def test_tovi_signs_on_by_itself_in_the_status_chosen_last_and_only_when_asked(self):
        # Off (the default): started, Tovi stays offline.
        t = self.start_tovi(ME, ME_PASSWORD)
        time.sleep(3)
        self.assertEqual(t.status_line(), "OFFLINE")
        self.assertEqual(self.server_connections(), [])
        # On, with Away chosen last: it signs on by itself, announcing Away.
        t.exit()
        t.driver.call("update", "autoconnect=1", "status=1")
        t.relaunch()
        t.wait_status_line("AWAY")
        t.wait_contacts(SIGNED_ON_ROWS)
        status = self.server.wait_frame(ME, "in", 0x01, 0x1E)
        self.assertEqual(int.from_bytes(status[22:24], "big"), 0x0001)
        # A status chosen now is the one of the next start.
        t.status("dnd")
        t.wait_status_line("DND")
        t.exit()
        mark = self.server.mark()
        t.relaunch()
        t.wait_status_line("DND")
        status = self.server.wait_frame(ME, "in", 0x01, 0x1E, since=mark)
        self.assertEqual(int.from_bytes(status[22:24], "big"), 0x0013)


class ProxyTest(Base):
    def proxy(self, **options):
        p = Socks4Proxy(**options).start()
        self.addCleanup(p.stop)
        return p

    def test_sign_on_through_the_proxy(self):
        # The proxy sends its grant together with the server's first bytes.
        proxy = self.proxy(join_reply=True)
        t = self.start_tovi(ME, ME_PASSWORD, socks4=1, socks4ip="127.0.0.1", socks4port=proxy.port)
        t.sign_on(self.server, ME)
        t.wait_contacts(SIGNED_ON_ROWS)
        requests = proxy.wait_requests(2)
        self.assertEqual([r.raw for r in requests],
                         [socks4_request(self.server.auth_port), socks4_request(self.server.session_port)])
        self.assertEqual(len(proxy.requests), 2)

    def test_refusing_proxy_is_reported_and_nothing_reaches_the_server(self):
        proxy = self.proxy(refuse=True)
        t = self.start_tovi(ME, ME_PASSWORD, socks4=1, socks4ip="127.0.0.1", socks4port=proxy.port)
        t.status("online")
        self.assert_box(t, ERROR_TITLE, "Cannot connect to Socks4 proxy!", 0)
        self.assertEqual([r.raw for r in proxy.requests], [socks4_request(self.server.auth_port)])
        self.assertEqual(self.server_connections(), [])
        self.assert_offline_state(t)

    def test_proxy_setting_other_than_one_connects_directly(self):
        proxy = self.proxy()
        t = self.start_tovi(ME, ME_PASSWORD, socks4=2, socks4ip="127.0.0.1", socks4port=proxy.port)
        t.sign_on(self.server, ME)
        self.assertEqual(proxy.requests, [])


def in_parts(accounts, parts):
    me = dict(accounts[0], list_parts=parts,
              offline_messages=[{"from": CARL, "text": "Left while you were out"}])
    return [me] + accounts[1:]


class RosterInPartsTest(harness.TestCase):
    ACCOUNTS = in_parts(ACCOUNTS, 3)

    def test_a_list_in_parts_fills_the_list_and_signs_on_once(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        self.assert_rows_drawn(t, t.wait_contacts(SIGNED_ON_ROWS))
        carl = t.wait_message_window(CARL)
        t.wait_history(carl, "Carl:\nLeft while you were out\n")

        def meta_requests():
            return self.server.frames(uin=ME, direction="in", kind="session", family=0x15, subtype=0x02)
        harness.wait_for(lambda: any(wire.same_frame(f, wire.offline_delete(ME)) for f in meta_requests()),
                         what="the request to delete the offline messages")
        self.server.wait_until(lambda: not self.server.offline_messages(ME), what="the stored messages to go")
        self.assertEqual(sum(wire.same_frame(f, wire.offline_request(ME)) for f in meta_requests()), 1)
        ready = self.server.frames(uin=ME, direction="in", kind="session", family=0x01, subtype=0x02)
        self.assertEqual(len(ready), 1, "client ready sent once")
        self.assertEqual(t.history(carl), "Carl:\nLeft while you were out\n")
        t.wait_tray_icon(ICON_ONLINE)


if __name__ == "__main__":
    unittest.main()
