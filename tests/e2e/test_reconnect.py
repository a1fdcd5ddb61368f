"""A session on a real network, as the user meets it: keep-alives while idle, the connection
dropped and signed on again by itself in the status the user chose, the server stopped and
started again, what stops or slows the reconnection, the goodbye of a second login elsewhere,
a server that cannot be reached, and the boxes a session shows, which never stop it reading."""
import os
import socket
import time
import unittest

import harness
import screen
import wire
from oscar import OscarServer
from people import BOB, CARL, ME, ME_NICK, ME_PASSWORD, account

ERROR_TITLE, NOTICE_TITLE = "Tovi - Error", "Tovi"
ICON_ONLINE, ICON_OFFLINE, ICON_AWAY = 17, 18, 19
# Away before online: presence orders the list.
ROWS = [("Bob", 3), ("Carl", 1)]
# The first automatic attempt comes 5 s after a drop; give it room.
FIRST_ATTEMPT = 12
RATE_LIMIT, WRONG_PASSWORD = 0x0018, 0x0005
LOGIN_ERROR = "Login error encountered. Check that both your uin and password are correct."


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ReconnectTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl"), (BOB, 0x0102, "Bob")]),
                account(CARL, nickname="Carl", status="online"),
                account(BOB, nickname="Bob", status="away")]

    def logins(self, server=None):
        """Login connections the server has had from a client."""
        return sum(1 for c in (server or self.server).connection_list() if c["kind"] == "auth")

    def signed_on(self, **settings):
        t = self.start_tovi(ME, ME_PASSWORD, **settings)
        t.sign_on(self.server, ME)
        t.wait_contacts(ROWS)
        return t

    def assert_no_attempt_for(self, seconds, server=None):
        before = self.logins(server)
        time.sleep(seconds)
        self.assertEqual(self.logins(server), before, f"an attempt within {seconds} s")

    def shot(self, moment):
        """A screenshot of this moment beside the test's final one."""
        name = self.id().split(".", 1)[-1]
        screen.screenshot(self.rig.display.name, os.path.join(self.rig.shots_dir, f"{name}.{moment}.png"))

    def drop_and_refuse(self, t, code, quiet_for, told=None):
        """The session dropped and the first automatic attempt refused with code: no other
        attempt for quiet_for seconds, and no box but, when told is given, one with that text."""
        before = self.logins()
        self.server.refuse_login(code)
        self.server.drop(ME)
        harness.wait_for(lambda: self.logins() > before, FIRST_ATTEMPT, "the first attempt")
        self.assert_no_attempt_for(quiet_for)
        if told is None:
            self.assertEqual(t.message_boxes(), [])
            return
        boxes = t.message_boxes()
        self.assertEqual([b["message"] for b in boxes], [told])
        t.click_button(boxes[0]["hwnd"], "OK")
        t.wait_gone(boxes[0]["hwnd"])

    def test_an_idle_session_sends_keepalives_numbered_in_turn(self):
        self.signed_on(keepalive=2)
        mark = self.server.mark()
        time.sleep(5)
        sent = self.server.frames(uin=ME, direction="in", kind="session")
        since = self.server.frames(uin=ME, direction="in", kind="session", since=mark)
        alive = [f for f in since if f[1] == 5]
        self.assertGreaterEqual(len(alive), 2, [wire.key(f) for f in since])
        self.assertTrue(all(len(f) == 6 for f in alive), [f.hex() for f in alive])
        numbers = [wire.seq(f) for f in sent]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + len(numbers))))
        self.assertTrue(self.server.is_online(ME))

    def test_a_dropped_session_signs_on_again_by_itself_in_the_chosen_status(self):
        t = self.signed_on()
        t.status("away")
        t.wait_status_line("AWAY")
        self.server.wait_until(lambda: (self.server.status(ME) or (0, 0))[1] == 0x0001)
        mark = self.server.mark()
        self.server.drop(ME)
        t.wait_status_line("OFFLINE")
        self.assertEqual(t.contacts(), [])
        t.wait_tray_icon(ICON_OFFLINE)
        # Nothing to click: it comes back by itself, away as it was, the list filled once.
        t.wait_status_line("AWAY", timeout=FIRST_ATTEMPT)
        t.wait_contacts(ROWS)
        t.wait_tray_icon(ICON_AWAY)
        self.server.wait_online(ME)
        announced = [f for f in self.server.frames(uin=ME, direction="in", kind="session", since=mark)
                     if wire.key(f) == (0x01, 0x1E)]
        self.assertEqual([f[-2:] for f in announced], [b"\x00\x01"], "announced online before away")
        self.assertEqual(self.server.status(ME)[1], 0x0001)
        self.assertEqual(t.message_boxes(), [])

    def test_the_server_stopped_and_started_again_finds_tovi_back_online(self):
        t = self.signed_on()
        ports = self.server.auth_port, self.server.session_port
        self.server.stop()
        t.wait_status_line("OFFLINE")
        # The first attempt finds nothing listening and fails quietly; the next one, 10 s
        # later, finds the server back.
        time.sleep(7)
        self.assertEqual(t.message_boxes(), [])
        self.shot("waiting")
        again = OscarServer(self.ACCOUNTS, auth_port=ports[0], session_port=ports[1]).start()
        self.addCleanup(again.stop)
        t.wait_status_line("ONLINE", timeout=25)
        t.wait_contacts(ROWS)
        t.wait_tray_icon(ICON_ONLINE)
        again.wait_online(ME)
        self.assertEqual(t.message_boxes(), [])
        self.shot("back")

    def test_a_rate_limit_waits_offline_and_a_wrong_password_stop_the_reconnection(self):
        t = self.signed_on()
        # Refused for too many attempts: quietly, and the next try waits its longest.
        self.drop_and_refuse(t, RATE_LIMIT, quiet_for=15)
        # Choosing a status tries at once.
        t.sign_on(self.server, ME)
        t.wait_contacts(ROWS)
        # Offline during the wait ends the reconnection.
        self.server.drop(ME)
        t.wait_status_line("OFFLINE")
        t.status("offline")
        self.assert_no_attempt_for(8)
        # A wrong password ends it too, and says so once: nothing tries again, and the user
        # could not tell why Tovi stays offline (the password changed elsewhere, say).
        t.sign_on(self.server, ME)
        self.drop_and_refuse(t, WRONG_PASSWORD, quiet_for=12, told=LOGIN_ERROR)
        t.wait_status_line("OFFLINE")

    def test_a_second_login_elsewhere_says_so_and_stays_offline(self):
        t = self.signed_on()
        self.server.say_goodbye(ME, 0x0001)
        box = t.wait_message_box(NOTICE_TITLE)
        self.assertEqual(box["message"], "You were signed off: this Uin signed on from another place.")
        self.assertEqual(box["owner"], t.main["hwnd"])
        t.wait_status_line("OFFLINE")
        t.click_button(box["hwnd"], "OK")
        t.wait_gone(box["hwnd"], what="the box to close")
        self.assert_no_attempt_for(8)
        self.assertEqual(t.contacts(), [])

    def test_a_server_that_cannot_be_reached_is_named_each_time(self):
        t = self.tovi().start(ME, ME_PASSWORD, closed_port())
        for _ in range(2):
            t.status("online")
            box = t.wait_message_box(ERROR_TITLE)
            self.assertEqual(box["message"], "Cannot connect to the server.")
            self.assertEqual(box["owner"], t.main["hwnd"])
            t.click_button(box["hwnd"], "OK")
            t.wait_gone(box["hwnd"], what="the box to close")
            t.wait_status_line("OFFLINE")

    def test_the_session_goes_on_reading_behind_its_boxes(self):
        t = self.signed_on()
        self.server.send_typed(ME, CARL, 6, b"Carl\xfeC\xfeD\xfec@x\xfe1\xfelet me add you")
        request = t.wait_window(cls=harness.DIALOG_CLASS, text="Authorization Request", visible=True)
        self.assertEqual(request["owner"], t.main["hwnd"])
        # The next notice waits its turn: one box at a time, never one inside another's loop.
        self.server.send_added_you(ME, CARL)
        # The next message is shown all the same, behind the open request.
        self.server.send_text(ME, CARL, "behind the boxes")
        t.wait_history(t.wait_message_window(CARL), "Carl:\nbehind the boxes\n")
        self.assertEqual(t.message_boxes(NOTICE_TITLE), [])
        self.assertTrue(t.info(request["hwnd"])["exists"])
        t.click_button(request["hwnd"], "&Close")
        notice = t.wait_message_box(NOTICE_TITLE)
        self.assertEqual(notice["message"], f"Carl ({CARL}) added you to his/her contact list.")
        self.assertEqual(notice["owner"], t.main["hwnd"])


if __name__ == "__main__":
    unittest.main()
