"""OscarServer: the local OSCAR server as tests and scripts use it. It runs its event loop
on a thread of its own; every method here may be called from any other thread, and waits
(with a time-out) instead of sleeping."""
import asyncio
import concurrent.futures
import threading
import time

from . import frames
from .accounts import Item, StoredMessage, account_from_json, load_accounts, status_word
from .core import DropRule, ServerCore
from .wire import Flap, Snac, tlv

ENCODINGS = {0: "utf-8", 2: "utf-16-be", 3: "cp1252"}


class OscarServer(ServerCore):
    """accounts: a JSON file name, JSON text, or parsed JSON (see tools/README.md).
    Ports 0 pick free ones; after start() auth_port and session_port hold the real ones.
    keepalive: seconds between channel-5 frames on every session, None for none.
    sequence_start: first sequence number of every connection (None: random per connection).
    animate: run the bots' status schedules. log: a text stream for events, or None."""

    def __init__(self, accounts=None, *, host="127.0.0.1", auth_port=0, session_port=0,
                 advertise_host=None, keepalive=None, sequence_start=None, animate=False,
                 log=None, record_limit=None):
        super().__init__(load_accounts(accounts if accounts is not None else []), host, auth_port,
                         session_port, advertise_host, keepalive, sequence_start, animate, log,
                         record_limit)
        self._thread = None

    # -- life --

    def start(self, timeout=10.0):
        started = concurrent.futures.Future()

        def run():
            loop = asyncio.new_event_loop()
            asyncio.set_event_loop(loop)
            try:
                loop.run_until_complete(self.open())
            except BaseException as e:
                started.set_exception(e)
                loop.close()
                return
            started.set_result(None)
            try:
                loop.run_forever()
            finally:
                loop.run_until_complete(self.close_all())
                loop.close()

        self._thread = threading.Thread(target=run, name="oscar-server", daemon=True)
        self._thread.start()
        started.result(timeout)
        self.log(f"serving auth {self.host}:{self.auth_port}, session {self.host}:{self.session_port}")
        return self

    def stop(self, timeout=10.0):
        if self._thread is None:
            return
        self.loop.call_soon_threadsafe(self.loop.stop)
        self._thread.join(timeout)
        self._thread = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def call(self, fn, *args, timeout=10.0, **kwargs):
        """Run fn on the server's loop and return its result."""
        if self._thread is threading.current_thread():
            return fn(*args, **kwargs)
        fut = concurrent.futures.Future()

        def run():
            try:
                fut.set_result(fn(*args, **kwargs))
            except BaseException as e:
                fut.set_exception(e)
        self.loop.call_soon_threadsafe(run)
        return fut.result(timeout)

    # -- waiting --

    def wait_until(self, predicate, timeout=10.0, what="condition"):
        """The first true value of predicate(), evaluated on the loop after every change."""
        deadline = time.monotonic() + timeout
        while True:
            with self._cond:
                version = self._version
            value = self.call(predicate)
            if value:
                return value
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"timed out waiting for {what}")
            with self._cond:
                if self._version == version:
                    self._cond.wait(left)

    def mark(self):
        """A point in the record: frames(since=mark) holds only what came after it."""
        return self.call(lambda: self._serial)

    def _select(self, uin, direction, kind, channel, family, subtype, since):
        return [r for r in self.recorded
                if r.n > since and (uin is None or r.conn.uin == uin)
                and (direction is None or r.direction == direction)
                and (kind is None or r.conn.kind == kind)
                and (channel is None or r.channel == channel)
                and (family is None or r.family == family)
                and (subtype is None or r.subtype == subtype)]

    def records(self, uin=None, direction=None, kind=None, channel=None, family=None,
                subtype=None, since=0):
        """Recorded frames (Record: n, conn, direction, data, time), oldest first. direction
        "in" is what a client sent, "out" what the server sent it; kind is "auth",
        "session" or "virtual"."""
        return self.call(self._select, uin, direction, kind, channel, family, subtype, since)

    def frames(self, uin=None, direction="in", **match):
        return [r.data for r in self.records(uin, direction, **match)]

    def wait_frame(self, uin=None, direction="in", family=None, subtype=None, since=0,
                   timeout=10.0, **match):
        """The first recorded frame after since that matches; waits for it."""
        def found():
            hits = self._select(uin, direction, match.get("kind"), match.get("channel"),
                                family, subtype, since)
            return hits[0] if hits else None
        what = f"{direction} frame ({family},{subtype}) of {uin}"
        return self.wait_until(found, timeout, what).data

    def wait_online(self, uin, timeout=10.0):
        """Until uin is signed on and has told the server it is ready."""
        self.wait_until(lambda: uin in self.sessions and self.sessions[uin].ready, timeout,
                        f"{uin} online")

    def wait_offline(self, uin, timeout=10.0):
        self.wait_until(lambda: uin not in self.sessions, timeout, f"{uin} offline")

    # -- state --

    def connection_list(self):
        return self.call(lambda: [c.describe() for c in self.connections])

    def is_online(self, uin):
        return self.call(lambda: uin in self.sessions and self.sessions[uin].ready)

    def status(self, uin):
        """(flags, status) of a signed-on account, or None."""
        def get():
            s = self.sessions.get(uin)
            return (s.info.status_flags, s.info.status) if s is not None else None
        return self.call(get)

    def capabilities(self, uin):
        """The capability values uin's client announced (16 bytes each), or None."""
        def get():
            s = self.sessions.get(uin)
            return list(s.info.capabilities) if s is not None and s.info.capabilities is not None else None
        return self.call(get)

    def set_utf8_capability(self, uin, has):
        """Others see uin with the UTF-8 capability (True), without it (False), or as its client
        announced (None); it holds for uin's later sign-ons too."""
        self.call(self.set_utf8, uin, has)

    def list_items(self, uin):
        """The server-stored list: (name, group id, item id, type, [(tlv type, value)])."""
        return self.call(lambda: [(i.name.decode("latin-1"), i.group_id, i.item_id, i.type,
                                   list(i.tlvs)) for i in self.accounts[uin].items])

    def offline_messages(self, uin):
        """Stored messages: (sender, ICQ type, text bytes)."""
        return self.call(lambda: [(m.sender, m.msg_type, m.text) for m in self.accounts[uin].offline])

    def add_account(self, entry):
        """Another account from a JSON-style dict, usable at once."""
        def add():
            a = account_from_json(entry)
            if a.uin in self.accounts:
                raise ValueError(f"uin {a.uin} exists")
            self.accounts[a.uin] = a
        self.call(add)

    def add_list_item(self, uin, name, group_id, item_id, type_=0, tlvs=()):
        """Edit a list as a client's SNAC(13,08) would; returns the SSI status code."""
        return self.call(self.add_item, uin, Item(str(name).encode(), group_id, item_id, type_, tlvs))

    def go_online(self, uin, status="online"):
        """Make an account online without a client (a bot, or a scripted contact)."""
        self.call(self.set_presence, uin, status_word(status))

    def go_offline(self, uin):
        self.call(self.set_presence, uin, None)

    # -- frames to send --

    def _session(self, uin):
        s = self.sessions.get(uin)
        if s is None:
            raise LookupError(f"{uin} is not signed on")
        return s

    def send(self, to, *frames_, pieces=None, delay=0.05):
        """Frames (Flap objects, stamped with the connection's next sequence numbers, or raw
        bytes sent as they are) to uin's session in one write, or in pieces: a count or a
        list of sizes, with delay seconds between them."""
        self.call(lambda: self._session(to).send(*frames_, pieces=pieces, delay=delay))

    def text_message(self, sender, text, charset=0, subset=0):
        """SNAC(04,07) with TLV 0x0002. str texts are encoded for the character set
        (0 UTF-8, 2 UCS-2 big-endian, 3 Windows-1252); bytes go as they are."""
        raw = text.encode(ENCODINGS[charset]) if isinstance(text, str) else bytes(text)
        return self.call(lambda: frames.incoming_message(
            self.sender_info(sender), 1, tlv(0x0002, frames.text_fragments(raw, charset, subset))))

    def typed_message(self, sender, msg_type, text, flags=0):
        """SNAC(04,07) on channel 4 with TLV 0x0005 (ICQ message type, NUL-ended text)."""
        raw = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        return self.call(lambda: frames.incoming_message(
            self.sender_info(sender), 4, tlv(0x0005, frames.typed_message(sender, msg_type, raw, flags))))

    def send_text(self, to, sender, text, charset=0, **kw):
        self.send(to, self.text_message(sender, text, charset), **kw)

    def send_typed(self, to, sender, msg_type, text, flags=0, **kw):
        self.send(to, self.typed_message(sender, msg_type, text, flags), **kw)

    def send_auth_request(self, to, sender, reason=b"", **kw):
        self.send(to, frames.auth_request(sender, _bytes(reason)), **kw)

    def send_auth_reply(self, to, sender, granted=True, reason=b"", **kw):
        self.send(to, frames.auth_reply(sender, granted, _bytes(reason)), **kw)

    def send_added_you(self, to, sender, extra_block=None, **kw):
        self.send(to, frames.added_you(sender, extra_block), **kw)

    def send_typing(self, to, sender, notice, **kw):
        """SNAC(04,14) from sender: 2 typing begun, 1 text typed (paused), 0 finished. Sent
        whether or not the recipient asked for notices, as a test may want to see either."""
        self.send(to, frames.typing_notice(bytes(8), 1, sender, notice), **kw)

    def send_keepalive(self, to, **kw):
        self.send(to, frames.keepalive(), **kw)

    def store_offline(self, to, sender, text, msg_type=1, flags=0, when=None):
        """A message waiting for uin's next sign-on, sent at `when` (UTC: a time.struct_time,
        seconds since 1970, "YYYY-MM-DD HH:MM" or [year, month, day, hour, minute]; None is
        now)."""
        raw = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        self.call(lambda: self.accounts[to].offline.append(StoredMessage(sender, raw, msg_type, flags, when)))

    # -- faults --

    def drop(self, uin, abort=True):
        """Close uin's session now."""
        self.call(lambda: self._session(uin).close("dropped by test", abort))

    def drop_at(self, point, uin=None, after=False, times=1):
        """Close a connection the next time it reaches point: "login-accept" (before the
        hello), "login" (login frame read; after=True: once the reply is out),
        "session-accept", "signon" (cookie accepted; after=True: once SNAC(01,03) is out),
        or a (family, subtype) the client sends (after=True: once it is answered)."""
        self.call(lambda: self.drop_rules.append(DropRule(point, uin, after, times)))

    def refuse_login(self, code, uin=None, times=1):
        """Answer the next login (of uin, or anyone) with this error code (TLV 0x0008)."""
        self.call(lambda: self.refusals.append([uin, code, times]))

    def md5_key(self, key, uin=None, times=1):
        """The key the next MD5 login (of uin, or anyone) is given in SNAC(17,07): bytes or text."""
        key = key.encode("latin-1") if isinstance(key, str) else bytes(key)
        self.call(lambda: self.md5_keys.append([uin, key, times]))

    def order_login_reply(self, types=None):
        """Login replies from now on put the TLVs of these types first, in this order (None: the
        usual order, 0x0001 then the address and cookie, or the URL and code)."""
        self.call(lambda: setattr(self, "login_reply_order", list(types) if types else None))

    def refuse_edit(self, code, uin=None, subtype=0x0009, times=1):
        """Answer the next list edit (13,subtype) of uin (or anyone) with this status code in
        SNAC(13,0E) for each of its items, and leave the list as it was: 0x000A, say, for a
        rename the service will not take."""
        self.call(lambda: self.edit_refusals.append([uin, subtype, code, times]))

    def stop_reading(self, uin):
        """uin's session reads nothing more from its client (until resume_reading)."""
        self.call(lambda: self._session(uin).reading.clear())

    def resume_reading(self, uin):
        self.call(lambda: self._session(uin).reading.set())

    def say_goodbye(self, uin, code):
        """End uin's session as a server does: a channel-4 frame with error code TLV 0x0009,
        then the close."""
        async def bye():
            conn = self._session(uin)
            conn.send(Flap(frames.CH_END, tlv(0x0009, code.to_bytes(2, "big"))))
            await conn.flush()
            conn.close(f"goodbye 0x{code:04X} by test", abort=False)
        self.call(lambda: self.spawn(bye()))

    def set_keepalive(self, seconds):
        """Keep-alive interval for sessions from now on, and for those already signed on."""
        def apply():
            self.keepalive = seconds
            for s in self.sessions.values():
                if hasattr(s, "start_keepalive"):
                    s.start_keepalive(seconds, frames.keepalive)
        self.call(apply)


def _bytes(text):
    return text.encode("utf-8") if isinstance(text, str) else bytes(text)


def snac_of(frame: bytes) -> Snac:
    """A recorded channel-2 frame taken apart, for tests."""
    return Snac(frame[6:])


__all__ = ["OscarServer", "Flap", "snac_of"]
