"""Connections that break and byte streams that arrive oddly, as the real program meets them:
the connection cut or reset at every step of login and sign-on (the window always comes back
to "OFFLINE" and Online works again, or, once signed on, it signs on again by itself),
servers that fall silent (the attempt ends after 30 s with a box, or at once with Offline),
and frames cut at every byte boundary (each shown once, in order)."""
import socket
import struct
import threading
import unittest

import harness
from people import CARL, ME, ME_NICK, ME_PASSWORD, account

# Tovi reaches the server through relays on another loopback address with the same port
# numbers: the login server's address is Tovi's setting, the session server's the one the
# login reply names.
RELAY_HOST = "127.0.0.2"
SERVER_ENDED = "The server ended the connection."
NO_ANSWER = "The server did not answer."
SESSION_ENDED = "The server ended the connection before the sign-on completed."
# The silence an attempt waits out, and room for it.
ANSWER_LIMIT = 30
# The first automatic attempt comes 5 s after a drop.
FIRST_ATTEMPT = 12
ERROR_TITLE = "Tovi - Error"
CONTACTS = [("Carl", 1)]
# How long one Online click may take to reach the server before it is given again: between
# closing its socket and ending, the old session thread still counts as signing on.
ONLINE_RETRY = 3.0


def frame_key(frame):
    """(family, subtype) of a channel-2 frame, None for any other."""
    if len(frame) >= 10 and frame[1] == 2:
        return int.from_bytes(frame[6:8], "big"), int.from_bytes(frame[8:10], "big")
    return None


def receive_exactly(sock, size):
    data = b""
    while len(data) < size:
        try:
            more = sock.recv(size - len(data))
        except OSError:
            more = b""
        if not more:
            return data
        data += more
    return data


# How a relay ends a connection it cuts.
CLOSE, RESET, HOLD = "close", "reset", "hold"


class Link:
    """One relayed connection: the client's bytes go on as they come; the server's go on
    frame by frame, so the relay can stop in the middle of one."""

    def __init__(self, relay, client, server):
        self.relay, self.client, self.server = relay, client, server
        self.reset = False           # the relay reset Tovi's end
        self.client_closed = False   # Tovi closed its end
        self.frames = 0              # server frames begun

    def start(self):
        threading.Thread(target=self._upstream, daemon=True).start()
        threading.Thread(target=self._downstream, daemon=True).start()

    def _upstream(self):
        forwarding = True
        while True:
            try:
                data = self.client.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            if forwarding:
                try:
                    self.server.sendall(data)
                except OSError:
                    forwarding = False   # the server is gone; read the client to its end
        shut(self.server)
        if not self.reset:
            self.relay.changed(lambda: setattr(self, "client_closed", True))
        self.client.close()   # with a zero linger time after a reset: the reset itself

    def _downstream(self):
        while True:
            head = receive_exactly(self.server, 6)
            frame = head + (receive_exactly(self.server, int.from_bytes(head[4:6], "big")) if len(head) == 6 else b"")
            if not frame:
                break
            rule = self.relay.take_cut(self.frames, frame)
            self.frames += 1
            keep = len(frame) if rule is None else rule[0] if rule[0] >= 0 else len(frame) + rule[0]
            try:
                self.client.sendall(frame[:keep])
            except OSError:
                break
            if rule is not None:
                if rule[1] == HOLD:
                    return   # the connection stays open, silent, until Tovi closes it
                if rule[1] == RESET:
                    # A zero linger time makes the close a reset; shutting the reading side
                    # first wakes the upstream thread, which closes.
                    self.reset = True
                    self.client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    self.client.shutdown(socket.SHUT_RD)
                    break
            if keep < len(frame) or len(frame) < 6 + int.from_bytes(frame[4:6], "big"):
                break
        # The server's end (or the cut) reaches Tovi as the connection closing.
        if not self.reset:
            shut(self.client)
        self.server.close()


def shut(sock):
    try:
        sock.shutdown(socket.SHUT_WR)
    except OSError:
        pass


class Relay:
    """Listens on (host, port) and relays each connection to target. cut_at arms one cut: the
    first server frame that match(index on its connection, frame bytes) accepts goes on only
    up to its keep-th byte (negative: counted from its end; None: whole), then the connection
    is closed, reset, or held open with nothing more sent."""

    def __init__(self, host, port, target):
        self.listener = socket.create_server((host, port))
        self.target = target
        self.links = []
        self._rule = None
        self._cond = threading.Condition()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(self.target)
            for s in (client, server):
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            link = Link(self, client, server)
            self.changed(lambda: self.links.append(link))
            link.start()

    def changed(self, change):
        with self._cond:
            change()
            self._cond.notify_all()

    def cut_at(self, match, keep, end=CLOSE):
        with self._cond:
            self._rule = (match, keep, end)

    def take_cut(self, index, frame):
        """(keep, end) when this frame is where the armed cut goes."""
        with self._cond:
            if self._rule is None or not self._rule[0](index, frame):
                return None
            _, keep, end = self._rule
            self._rule = None
            return (keep if keep is not None else len(frame)), end

    def armed(self):
        with self._cond:
            return self._rule is not None

    def count(self):
        with self._cond:
            return len(self.links)

    def wait(self, predicate, timeout, what):
        with self._cond:
            if not self._cond.wait_for(predicate, timeout):
                raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")

    def stop(self):
        self.listener.close()
        for link in self.links:
            for s in (link.client, link.server):
                try:
                    s.close()
                except OSError:
                    pass


def at_frame(index):
    return lambda i, frame: i == index


def at_snac(family, subtype):
    return lambda i, frame: frame_key(frame) == (family, subtype)


def drop(point, after=False):
    return ("drop", point, after)


def cut(port, match, keep, end=CLOSE):
    return ("cut", port, match, keep, end)


# Every step of login and sign-on, in the order a sign-on passes them. Each entry: what the
# step is, where the connection is cut (a drop point of the server's, or a relay cut on the
# login or session connection), and what the user is shown afterwards: a box saying the
# server ended the connection (the login connection is cut before its reply has all come),
# nothing (the window is simply offline again), a session that goes on because all it
# needed had arrived, or, once the list has arrived and the session is signed on, the window
# going offline and signing on again by itself.
BOX, OFFLINE, SIGNED_ON, RECONNECTS = "box", "offline", "signed on", "reconnects"
STEPS = [
    ("before the login server's hello", drop("login-accept"), BOX),
    ("in the middle of the login server's hello", cut("auth", at_frame(0), 5), BOX),
    ("after the LoginFrame", drop("login"), BOX),
    ("in the login reply's header", cut("auth", at_frame(1), 3), BOX),
    ("at the end of the login reply's header", cut("auth", at_frame(1), 6), BOX),
    ("in the Uin the login reply echoes", cut("auth", at_frame(1), 12), BOX),
    ("in the login reply's session address", cut("auth", at_frame(1), 25), BOX),
    ("in the login reply's cookie", cut("auth", at_frame(1), 100), BOX),
    ("one byte short of the login reply", cut("auth", at_frame(1), -1), BOX),
    ("by a reset in the login reply's cookie", cut("auth", at_frame(1), 100, end=RESET), BOX),
    ("after the login reply", drop("login", after=True), SIGNED_ON),
    ("before the session server's hello", drop("session-accept"), OFFLINE),
    ("after the sign-on frame", drop("signon"), OFFLINE),
    ("in the family list", cut("session", at_snac(0x01, 0x03), 12), OFFLINE),
    ("after the family list", drop("signon", after=True), OFFLINE),
    ("before the family versions", drop((0x01, 0x17)), OFFLINE),
    ("after the family versions and their answer", drop((0x01, 0x17), after=True), OFFLINE),
    ("before the own short information request", drop((0x15, 0x02)), OFFLINE),
    ("after the own short information request and its answer", drop((0x15, 0x02), after=True), OFFLINE),
    ("before the roster check", drop((0x13, 0x05)), OFFLINE),
    ("in the middle of the roster", cut("session", at_snac(0x13, 0x06), 30), OFFLINE),
    ("by a reset in the middle of the roster", cut("session", at_snac(0x13, 0x06), 30, end=RESET), OFFLINE),
    ("after the roster check and the roster", drop((0x13, 0x05), after=True), RECONNECTS),
    ("before the message parameters", drop((0x04, 0x02)), RECONNECTS),
    ("after the message parameters", drop((0x04, 0x02), after=True), RECONNECTS),
    ("before the roster activation", drop((0x13, 0x07)), RECONNECTS),
    ("after the roster activation", drop((0x13, 0x07), after=True), RECONNECTS),
    ("before the initial status", drop((0x01, 0x1E)), RECONNECTS),
    ("after the initial status", drop((0x01, 0x1E), after=True), RECONNECTS),
    ("before the capabilities", drop((0x02, 0x04)), RECONNECTS),
    ("after the capabilities", drop((0x02, 0x04), after=True), RECONNECTS),
    ("before client ready", drop((0x01, 0x02)), RECONNECTS),
    ("after client ready and the contacts' presence", drop((0x01, 0x02), after=True), RECONNECTS),
    ("by a reset after the contacts' presence", cut("session", at_snac(0x03, 0x0B), None, end=RESET), RECONNECTS),
]

# Servers that fall silent: nothing more comes from that frame on, and the connection stays
# open. After 30 s of silence the attempt ends with "The server did not answer."; Offline
# ends it at once.
SILENCES = [
    ("before the login server's hello", "auth", at_frame(0)),
    ("before the login reply", "auth", at_frame(1)),
    ("before the session server's hello", "session", at_frame(0)),
    ("before the roster", "session", at_snac(0x13, 0x06)),
]


class DropTest(harness.TestCase):
    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl")]),
                account(CARL, nickname="Carl", status="online")]
    SERVER_OPTIONS = {"advertise_host": RELAY_HOST}

    def setUp(self):
        super().setUp()
        self.relays = {}
        for kind, port in (("auth", self.server.auth_port), ("session", self.server.session_port)):
            self.relays[kind] = Relay(RELAY_HOST, port, ("127.0.0.1", port))
            self.addCleanup(self.relays[kind].stop)

    def online(self, t):
        """Online from the menu, until the program opens a new login connection."""
        relay = self.relays["auth"]
        before = relay.count()
        for attempt in range(3):
            t.status("online")
            try:
                relay.wait(lambda: relay.count() > before, ONLINE_RETRY, "a login connection")
                return
            except AssertionError:
                if attempt == 2:
                    raise AssertionError("Online opened no login connection: the last session never ended") from None

    def closed_by_tovi(self, kind, since):
        """Every connection of that kind opened after `since` closed again from Tovi's end."""
        relay = self.relays[kind]
        relay.wait(lambda: len(relay.links) > since and all(link.client_closed or link.reset
                                                           for link in relay.links[since:]),
                   harness.WAIT, f"Tovi to close its {kind} connection")

    def dropped(self):
        return sum(1 for c in self.server.connection_list() if (c["close_reason"] or "").startswith("dropped by test"))

    def assert_offline(self, t):
        t.wait_status_line("OFFLINE")
        self.assertEqual(t.contacts(), [])
        self.assertEqual(t.message_boxes(), [], "a box left open")
        self.assertFalse(self.server.is_online(ME))

    def check_step(self, t, fault, outcome):
        auth_before, session_before = self.relays["auth"].count(), self.relays["session"].count()
        dropped = self.dropped()
        if fault[0] == "drop":
            # The server knows no Uin yet when it accepts a connection.
            uin = None if fault[1] in ("login-accept", "session-accept") else ME
            self.server.drop_at(fault[1], uin=uin, after=fault[2])
        else:
            self.relays[fault[1]].cut_at(*fault[2:])
        self.online(t)
        if outcome == BOX:
            box = t.wait_message_box(ERROR_TITLE)
            self.assertEqual(box["message"], SERVER_ENDED)
            self.closed_by_tovi("auth", auth_before)
            self.assertEqual(self.relays["session"].count(), session_before, "a session was opened")
            t.click_button(box["hwnd"], "OK")
            t.wait_gone(box["hwnd"], what="the box to close")
        elif outcome == OFFLINE:
            # The user's own attempt, ended by the session server before its sign-on: told.
            box = t.wait_message_box(ERROR_TITLE)
            self.assertEqual(box["message"], SESSION_ENDED)
            self.closed_by_tovi("session", session_before)
            t.click_button(box["hwnd"], "OK")
            t.wait_gone(box["hwnd"], what="the box to close")
        elif outcome == RECONNECTS:
            # The dropped session was signed on: a new one follows by itself, nothing clicked.
            relay = self.relays["session"]
            relay.wait(lambda: relay.count() >= session_before + 2, FIRST_ATTEMPT, "a new session by itself")
            t.wait_status_line("ONLINE")
            t.wait_contacts(CONTACTS)
            self.server.wait_online(ME)
            self.assertEqual(t.message_boxes(), [], "a box on an automatic attempt")
            t.status("offline")
        else:
            t.wait_status_line("ONLINE")
            t.wait_contacts(CONTACTS)
            self.server.wait_online(ME)
            t.status("offline")
        self.assert_offline(t)
        # The cut was made where it was meant to be.
        if fault[0] == "drop":
            self.assertEqual(self.dropped(), dropped + 1, "the drop point was never reached")
        else:
            self.assertFalse(self.relays[fault[1]].armed(), "the cut was never reached")

    def test_a_cut_at_every_step_leaves_the_window_offline_and_online_works_again(self):
        t = self.start_tovi(ME, ME_PASSWORD, host=RELAY_HOST)
        for what, fault, outcome in STEPS:
            try:
                self.check_step(t, fault, outcome)
            except AssertionError as e:
                raise AssertionError(f"cut {what}: {e}") from None
        # After the last cut, a whole sign-on.
        self.online(t)
        t.wait_status_line("ONLINE")
        t.wait_contacts(CONTACTS)
        t.wait_tray_icon(17)
        self.server.send_text(ME, CARL, "still here")
        t.wait_history(t.wait_message_window(CARL), "Carl:\nstill here\n")


    def each_silence(self, t, end):
        """Each silence of SILENCES in turn, ended by end(t, kind, connections before it);
        afterwards a whole sign-on."""
        for what, kind, match in SILENCES:
            relay = self.relays[kind]
            try:
                before = relay.count()
                relay.cut_at(match, 0, end=HOLD)
                self.online(t)
                relay.wait(lambda: not relay.armed(), harness.WAIT, "the server to fall silent")
                end(t, kind, before)
                self.assert_offline(t)
            except AssertionError as e:
                raise AssertionError(f"silence {what}: {e}") from None
        self.online(t)
        t.wait_status_line("ONLINE")
        t.wait_contacts(CONTACTS)

    def test_offline_ends_a_sign_on_the_server_no_longer_answers(self):
        def offline(t, kind, before):
            t.status("offline")
            self.closed_by_tovi(kind, before)
        self.each_silence(self.start_tovi(ME, ME_PASSWORD, host=RELAY_HOST), offline)

    def test_a_server_silent_for_30_s_ends_the_attempt_with_a_box_and_online_works_again(self):
        def no_answer(t, kind, before):
            box = t.wait_message_box(ERROR_TITLE, timeout=ANSWER_LIMIT + harness.WAIT)
            self.assertEqual(box["message"], NO_ANSWER)
            self.assertEqual(box["owner"], t.main["hwnd"])
            self.closed_by_tovi(kind, before)
            t.click_button(box["hwnd"], "OK")
            t.wait_gone(box["hwnd"], what="the box to close")
        self.each_silence(self.start_tovi(ME, ME_PASSWORD, host=RELAY_HOST), no_answer)


class SplitFrameTest(harness.TestCase):
    """The session stream cut at every offset of a frame: each read of the program ends one
    byte further into the next frame and holds the end of the one before."""

    ACCOUNTS = [account(ME, ME_PASSWORD, ME_NICK, buddies=[(CARL, 0x0101, "Carl")]),
                account(CARL, nickname="Carl", status="online")]

    def signed_on(self):
        t = self.start_tovi(ME, ME_PASSWORD)
        t.sign_on(self.server, ME)
        t.wait_contacts(CONTACTS)
        return t

    def next_sequence(self):
        last = self.server.frames(uin=ME, direction="out", kind="session")[-1]
        return int.from_bytes(last[2:4], "big") + 1

    def test_a_cut_at_every_offset_of_a_frame_shows_each_text_once_in_order(self):
        t = self.signed_on()
        first = self.server.text_message(CARL, "cut 000")
        size = 6 + len(first.payload)
        texts = [f"cut {k:03d}" for k in range(size)]
        start = self.next_sequence()
        stream = b"".join(self.server.text_message(CARL, text).stamp(start + k) for k, text in enumerate(texts))
        self.assertEqual(len(stream), size * size)
        window = None
        # Piece k ends k + 1 bytes into frame k + 1; the program is given the next piece once
        # it shows what this one completed, so every piece is a read of its own.
        for k in range(size):
            piece = stream[k * (size + 1):(k + 1) * (size + 1)] if k < size - 1 else stream[k * (size + 1):]
            self.server.send(ME, piece)
            done = len(texts) if k == size - 1 else k + 1
            window = window or t.wait_message_window(CARL)
            t.wait_history(window, "".join(f"Carl:\n{text}\n" for text in texts[:done]))

    def test_frames_arriving_a_byte_at_a_time_are_shown_once_in_order(self):
        t = self.signed_on()
        texts = ["one byte", "at a time"]
        self.server.send(ME, *[self.server.text_message(CARL, text) for text in texts], pieces=10 ** 6, delay=0.005)
        t.wait_history(t.wait_message_window(CARL), "".join(f"Carl:\n{text}\n" for text in texts))

    def test_a_stream_out_of_step_ends_the_session_after_the_frames_before_it(self):
        t = self.signed_on()
        # A frame that does not start with the FLAP marker: whole frames before it in the same
        # read are still shown; the session ends there, and the window says so.
        before = self.server.text_message(CARL, "before the bad byte").stamp(self.next_sequence())
        bad = b"\x00" + self.server.text_message(CARL, "after the bad byte").stamp(0)[1:]
        self.server.send(ME, before + bad)
        t.wait_history(t.wait_message_window(CARL), "Carl:\nbefore the bad byte\n")
        t.wait_status_line("OFFLINE")
        self.assertEqual(t.contacts(), [])
        self.server.wait_offline(ME)
        t.sign_on(self.server, ME)
        t.wait_contacts(CONTACTS)


if __name__ == "__main__":
    unittest.main()
