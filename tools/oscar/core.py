"""What the server knows and does between connections: accounts, signed-on sessions, the
cookies it issued, presence and who is told of it, message delivery and offline storage,
list edits, authorization, the test's drop points, and the record of every frame."""
import asyncio
import os
import socket
import threading
import time
import traceback

from . import bots, frames, login, session
from .accounts import (ITEM_BUDDY, STATUS_INVISIBLE, TLV_AWAITING_AUTH, StoredMessage,
                       uin_from_text)
from .connection import Connection, Record, VirtualConnection
from .wire import BadFrame

COOKIE_BYTES = 256
COOKIE_LIFETIME = 300.0   # seconds between login and sign-on
MAX_CONNECTIONS_KEPT = 5000   # beyond this, ended connections are forgotten
# SSI status codes in SNAC(13,0E).
SSI_OK, SSI_NOT_FOUND, SSI_EXISTS, SSI_LIMIT = 0x0000, 0x0002, 0x0003, 0x000C


class DropRule:
    def __init__(self, point, uin, after, times):
        self.point, self.uin, self.after, self.times = point, uin, after, times


class ServerCore:
    def __init__(self, accounts, host, auth_port, session_port, advertise_host, keepalive,
                 sequence_start, animate, log, record_limit):
        self.accounts = accounts
        self.host, self.auth_port, self.session_port = host, auth_port, session_port
        self.advertise_host = advertise_host or host
        self.keepalive = keepalive
        self.sequence_start = sequence_start
        self.animate = animate
        self._log = log
        self.record_limit = record_limit
        self.sessions = {}        # uin -> Connection or VirtualConnection
        self.connections = []     # every connection, oldest first
        self.cookies = {}         # cookie -> (uin, expiry)
        self.shown = {}           # uin -> (flags, status, capabilities) its watchers were last told
        self.utf8 = {}            # uin -> True/False: what tests said of its UTF-8 capability
        self.drop_rules = []
        self.refusals = []        # [uin or None, code, times]: logins the test has refused
        self.md5_keys = []        # [uin or None, key, times]: keys the test has chosen
        self.login_reply_order = None   # TLV types a login reply puts first, in that order
        self.edit_refusals = []   # [uin or None, subtype, code, times]: list edits the test refuses
        self.recorded = []
        self._serial = 0
        self._version = 0
        self._cond = threading.Condition()
        self.loop = None
        self._listeners = []
        self._tasks = set()

    # -- plumbing --

    def log(self, text):
        if self._log:
            print(time.strftime("%H:%M:%S"), text, file=self._log, flush=True)

    def changed(self):
        with self._cond:
            self._version += 1
            self._cond.notify_all()

    def record(self, conn, direction, data):
        self._serial += 1
        self.recorded.append(Record(self._serial, conn, direction, data, time.monotonic()))
        if self.record_limit and len(self.recorded) > self.record_limit:
            del self.recorded[:len(self.recorded) - self.record_limit]
        self.changed()

    def spawn(self, coro):
        task = self.loop.create_task(coro)
        self._tasks.add(task)
        task.add_done_callback(self._tasks.discard)
        return task

    async def open(self):
        self.loop = asyncio.get_running_loop()
        for kind in ("auth", "session"):
            port = self.auth_port if kind == "auth" else self.session_port
            srv = await asyncio.start_server(lambda r, w, k=kind: self._accept(k, r, w), self.host, port)
            self._listeners.append(srv)
            chosen = srv.sockets[0].getsockname()[1]
            if kind == "auth":
                self.auth_port = chosen
            else:
                self.session_port = chosen
        bots.start(self)

    async def close_all(self):
        for srv in self._listeners:
            srv.close()
        for conn in list(self.sessions.values()) + self.connections:
            conn.close("server stopping")
        for task in list(self._tasks):
            task.cancel()
        # Aborted connections end their handlers by themselves; cancel only what lingers.
        others = [t for t in asyncio.all_tasks() if t is not asyncio.current_task()]
        if others:
            _, lingering = await asyncio.wait(others, timeout=2.0)
            for task in lingering:
                task.cancel()
            await asyncio.gather(*lingering, return_exceptions=True)
        for srv in self._listeners:
            await srv.wait_closed()

    async def _accept(self, kind, reader, writer):
        sock = writer.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn = Connection(self, kind, reader, writer, self.sequence_start)
        self.connections.append(conn)
        if len(self.connections) > MAX_CONNECTIONS_KEPT:
            self.connections = [c for c in self.connections if not c.closed]
        self.changed()
        try:
            await (login.serve if kind == "auth" else session.serve)(self, conn)
        except BadFrame as e:
            self.log(f"bad frame from {kind} connection {conn.id} (uin {conn.uin}): {e}")
            conn.close(f"bad frame: {e}")
        except asyncio.IncompleteReadError:
            conn.close("client closed the connection")
        except asyncio.TimeoutError:
            conn.close("client took too long")
        except (ConnectionError, OSError):
            conn.close("connection lost")
        except asyncio.CancelledError:
            conn.close("server stopping")
            raise
        except Exception:
            self.log(f"server fault on {kind} connection {conn.id}:\n{traceback.format_exc()}")
            conn.close("server fault")
        finally:
            conn.close("ended", abort=False)

    def take_drop(self, point, uin, after=False):
        """True once for each armed drop rule this point matches."""
        for rule in self.drop_rules:
            if rule.point == point and rule.after == after and rule.uin in (None, uin):
                rule.times -= 1
                if rule.times <= 0:
                    self.drop_rules.remove(rule)
                return True
        return False

    @staticmethod
    def _take(rules, uin, *key):
        """The value of the first armed [uin or None, *key, value, times] rule this matches,
        once; None when there is none."""
        for rule in rules:
            if rule[0] in (None, uin) and rule[1:-2] == list(key):
                rule[-1] -= 1
                if rule[-1] <= 0:
                    rules.remove(rule)
                return rule[-2]
        return None

    def take_refusal(self, uin):
        """The error code of an armed refusal of this login."""
        return self._take(self.refusals, uin)

    def take_md5_key(self, uin):
        """The key an armed rule gives this MD5 login."""
        return self._take(self.md5_keys, uin)

    def take_edit_refusal(self, uin, subtype):
        """The status code of an armed refusal of this list edit."""
        return self._take(self.edit_refusals, uin, subtype)

    # -- login and sign-on --

    def account_by_text(self, text):
        uin = uin_from_text(text)
        return self.accounts.get(uin) if uin is not None else None

    def issue_cookie(self, uin):
        now = time.monotonic()
        for c, (_, expiry) in list(self.cookies.items()):
            if expiry < now:
                del self.cookies[c]
        cookie = os.urandom(COOKIE_BYTES)
        self.cookies[cookie] = (uin, now + COOKIE_LIFETIME)
        return cookie

    def redeem_cookie(self, cookie):
        """The Uin a cookie was issued to; each cookie signs on once."""
        entry = self.cookies.pop(cookie, None) if cookie is not None else None
        if entry is None or entry[1] < time.monotonic():
            return None
        return entry[0]

    def session_address(self):
        return f"{self.advertise_host}:{self.session_port}".encode("ascii")

    def begin_session(self, conn):
        old = self.sessions.get(conn.uin)
        if old is not None:
            old.close("replaced by a new sign-on")
        self.sessions[conn.uin] = conn
        conn.info = frames.UserInfo(conn.uin, utf8=self.utf8.get(conn.uin))
        self.log(f"{conn.uin} signed on (session connection {conn.id})")
        conn.start_keepalive(self.keepalive, frames.keepalive)
        self.changed()

    def client_ready(self, conn):
        """Online for the others: the contacts' presence, the own arrival, queued notices."""
        if conn.ready:
            return
        conn.ready = True
        account = self.accounts[conn.uin]
        seen = [self.visible_info(uin_from_text(i.name)) for i in account.buddy_items()]
        presence = [frames.presence_online(info) for info in seen if info is not None]
        if presence:
            conn.send(*presence)
        self.announce(conn.uin)
        if account.pending:
            conn.send(*account.pending)
            account.pending.clear()
        self.changed()

    def connection_ended(self, conn):
        if self.sessions.get(conn.uin) is conn:
            del self.sessions[conn.uin]
            self.announce(conn.uin)
        self.changed()

    # -- presence --

    def visible_info(self, uin):
        s = self.sessions.get(uin)
        if s is None or not s.ready or s.info.status & STATUS_INVISIBLE:
            return None
        return s.info

    def is_visible(self, uin):
        return self.visible_info(uin) is not None

    def watchers(self, uin):
        return [s for s in self.sessions.values() if s.ready and self.accounts[s.uin].lists_uin(uin)]

    def announce(self, uin):
        """Tell every watcher when what they see of uin changed: status, arrival, leaving."""
        info = self.visible_info(uin)
        caps = info.shown_capabilities() if info else None
        state = (info.status_flags, info.status, tuple(caps) if caps is not None else None) if info else None
        if self.shown.get(uin) == state:
            return
        self.shown[uin] = state
        frame = frames.presence_online(info) if info else frames.presence_offline(uin)
        for w in self.watchers(uin):
            w.send(frame)

    def set_status(self, conn, flags, status):
        conn.info.status_flags, conn.info.status = flags, status
        if conn.ready:
            self.announce(conn.uin)
        self.changed()

    def set_capabilities(self, conn, capabilities):
        """What the client announced in SNAC(02,04); its watchers hear of a change."""
        conn.info.capabilities = capabilities
        if conn.ready:
            self.announce(conn.uin)
        self.changed()

    def set_utf8(self, uin, has):
        """Show uin as having the UTF-8 capability (True), not having it (False), or as its
        client announced (None), from now on and at its later sign-ons."""
        if has is None:
            self.utf8.pop(uin, None)
        else:
            self.utf8[uin] = bool(has)
        s = self.sessions.get(uin)
        if s is not None:
            s.info.utf8 = self.utf8.get(uin)
            if s.ready:
                self.announce(uin)
        self.changed()

    def set_presence(self, uin, status):
        """Online without a client (status word) or offline (None), as bots are."""
        s = self.sessions.get(uin)
        if isinstance(s, Connection):
            raise ValueError(f"{uin} is signed on with a client")
        if status is None:
            if s is not None:
                s.close("went offline")
            return
        if s is not None:
            self.set_status(s, 0, status)
            return
        account = self.accounts[uin]
        v = VirtualConnection(self, uin, frames.UserInfo(uin, 0, status, utf8=self.utf8.get(uin)),
                              bots.handler(self, account))
        self.connections.append(v)
        self.sessions[uin] = v
        self.client_ready(v)

    # -- messages and notices --

    def sender_info(self, uin):
        s = self.sessions.get(uin)
        return s.info if s is not None else frames.UserInfo(uin)

    def deliver(self, sender, to, channel, message_tlvs, cookie=None, stored=None):
        """Relay to a signed-on recipient, else keep it (stored = (type, flags, text)) for its
        next sign-on. False when it could go nowhere."""
        if to not in self.accounts:
            return False
        s = self.sessions.get(to)
        if s is not None:
            s.send(frames.incoming_message(self.sender_info(sender), channel, message_tlvs, cookie))
            return True
        if stored is None:
            return False
        msg_type, flags, text = stored
        self.accounts[to].offline.append(StoredMessage(sender, text, msg_type, flags))
        self.changed()
        return True

    def relay_typing(self, to, frame):
        """A typing notice goes to a signed-on recipient that asked for them, and is otherwise
        dropped: nobody keeps or acknowledges one."""
        s = self.sessions.get(to)
        if s is not None and s.ready and s.icbm_flags & 0x00000008:
            s.send(frame)

    def notify(self, uin, frame):
        """A list notice for uin: now when it is online, else at its next sign-on."""
        s = self.sessions.get(uin)
        if s is not None and s.ready:
            s.send(frame)
        else:
            self.accounts[uin].pending.append(frame)
            self.changed()

    def auth_request(self, requester, target, reason):
        if target not in self.accounts:
            return
        if target in self.sessions:
            self.notify(target, frames.auth_request(requester, reason))
            return
        # Nobody there: kept as an ICQ authorization-request message (type 6), whose fields
        # are the requester's nickname, names, e-mail and an authorization flag, then the reason.
        a = self.accounts[requester]
        fields = [x.encode("utf-8") for x in (a.nickname, a.first, a.last, a.email)] + [b"0", reason]
        self.accounts[target].offline.append(StoredMessage(requester, b"\xfe".join(fields), 6))
        self.changed()

    def auth_reply(self, replier, requester, granted, reason):
        if requester not in self.accounts:
            return
        if granted:
            name = str(replier).encode()
            for item in self.accounts[requester].buddy_items():
                if item.name == name and item.tlv_value(TLV_AWAITING_AUTH) is not None:
                    item.without_tlv(TLV_AWAITING_AUTH)
                    self.accounts[requester].touch_list()
        self.notify(requester, frames.auth_reply(replier, granted, reason))

    # -- the server-stored list --

    def add_item(self, owner, item):
        a = self.accounts[owner]
        if a.find_item(item.group_id, item.item_id) is not None:
            return SSI_EXISTS
        if item.type == ITEM_BUDDY and any(i.name == item.name and i.group_id == item.group_id
                                           for i in a.buddy_items()):
            return SSI_EXISTS
        if not a.list_fits(item):
            return SSI_LIMIT
        a.items.append(item)
        a.touch_list()
        buddy = uin_from_text(item.name) if item.type == ITEM_BUDDY else None
        if buddy in self.accounts and buddy != owner:
            self.notify(buddy, frames.added_you(owner))
            info, me = self.visible_info(buddy), self.sessions.get(owner)
            if info is not None and me is not None and me.ready:
                # After the edit's acknowledgement, which the caller sends next.
                self.loop.call_soon(me.send, frames.presence_online(info))
        self.changed()
        return SSI_OK

    def update_item(self, owner, item):
        a = self.accounts[owner]
        old = a.find_item(item.group_id, item.item_id, item.type)
        if old is None:
            return SSI_NOT_FOUND
        old.name, old.tlvs = item.name, item.tlvs
        a.touch_list()
        self.changed()
        return SSI_OK

    def delete_item(self, owner, item):
        a = self.accounts[owner]
        old = a.find_item(item.group_id, item.item_id, item.type)
        if old is None or old.name != item.name:
            return SSI_NOT_FOUND
        a.items.remove(old)
        a.touch_list()
        self.changed()
        return SSI_OK
