#!/usr/bin/env python3
"""A small SOCKS4 proxy for tests (standard library only): it accepts the CONNECT request,
records it, and either relays the connection to the requested IPv4 address and port or
refuses it with reply code 0x5B.

    proxy = Socks4Proxy(refuse=False, join_reply=True).start()   # proxy.port: where it listens
    ...; proxy.requests  ->  [Request(version, command, port, address, user_id, raw)]
    proxy.stop()

join_reply: hold the grant back until the destination's first bytes have arrived and send
both in one write, so the client must split the proxy's 8 bytes from the server's data.
Run as a program it serves until interrupted:  tools/socks4_proxy.py --port 1080 [--refuse]"""
import argparse
import ipaddress
import select
import socket
import struct
import threading
from typing import NamedTuple

GRANTED, REFUSED = 0x5A, 0x5B
MAX_USER_ID = 255          # a request whose user id runs longer is refused
REQUEST_TIMEOUT = 10.0     # seconds a client has to send its whole request
FIRST_BYTES_TIMEOUT = 5.0  # join_reply: how long to wait for the destination to speak


class Request(NamedTuple):
    version: int
    command: int
    port: int
    address: str
    user_id: bytes
    raw: bytes


def _read_request(conn):
    """The request as sent, or None when it is cut short or malformed."""
    raw = b""
    while len(raw) < 8 or b"\x00" not in raw[8:]:
        if len(raw) > 8 + MAX_USER_ID:
            return None
        chunk = conn.recv(1)   # byte by byte: nothing past the request is taken from the client
        if not chunk:
            return None
        raw += chunk
    version, command, port = struct.unpack(">BBH", raw[:4])
    return Request(version, command, port, str(ipaddress.IPv4Address(raw[4:8])), raw[8:-1], raw)


def _reply(code):
    return bytes([0, code]) + bytes(6)


def _relay(a, b):
    """Copies both ways until either side closes."""
    pair = {a: b, b: a}
    try:
        while True:
            readable, _, _ = select.select(list(pair), [], [])
            for s in readable:
                data = s.recv(65536)
                if not data:
                    return
                pair[s].sendall(data)
    except OSError:
        return


class Socks4Proxy:
    def __init__(self, host="127.0.0.1", port=0, refuse=False, join_reply=False):
        self.host, self.refuse, self.join_reply = host, refuse, join_reply
        self.listener = socket.create_server((host, port))
        self.port = self.listener.getsockname()[1]
        self.requests = []
        self._lock = threading.Condition()
        self._open = set()
        self._stopping = False

    def start(self):
        threading.Thread(target=self._accept_loop, name="socks4-accept", daemon=True).start()
        return self

    def stop(self):
        self._stopping = True
        self.listener.close()
        with self._lock:
            for s in list(self._open):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()
            self._open.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def wait_requests(self, count, timeout=10.0):
        """The first `count` requests, once they have arrived."""
        with self._lock:
            if not self._lock.wait_for(lambda: len(self.requests) >= count, timeout):
                raise TimeoutError(f"{count} SOCKS4 requests expected, {len(self.requests)} came")
            return list(self.requests[:count])

    def _track(self, s):
        with self._lock:
            self._open.add(s)

    def _accept_loop(self):
        while not self._stopping:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self._track(conn)
            threading.Thread(target=self._serve, args=(conn,), name="socks4-client", daemon=True).start()

    def _serve(self, conn):
        target = None
        try:
            conn.settimeout(REQUEST_TIMEOUT)
            request = _read_request(conn)
            if request is None:
                return
            with self._lock:
                self.requests.append(request)
                self._lock.notify_all()
            if self.refuse or request.version != 4 or request.command != 1:
                conn.sendall(_reply(REFUSED))
                return
            try:
                target = socket.create_connection((request.address, request.port), REQUEST_TIMEOUT)
            except OSError:
                conn.sendall(_reply(REFUSED))
                return
            self._track(target)
            first = b""
            if self.join_reply:
                target.settimeout(FIRST_BYTES_TIMEOUT)
                try:
                    first = target.recv(65536)
                except socket.timeout:
                    pass
            conn.settimeout(None)
            target.settimeout(None)
            conn.sendall(_reply(GRANTED) + first)
            _relay(conn, target)
        except OSError:
            pass
        finally:
            for s in (conn, target):
                if s is not None:
                    s.close()
                    with self._lock:
                        self._open.discard(s)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=1080)
    p.add_argument("--refuse", action="store_true", help="refuse every request (reply 0x5B)")
    p.add_argument("--join-reply", action="store_true", help="send the grant with the server's first bytes")
    args = p.parse_args()
    proxy = Socks4Proxy(args.host, args.port, args.refuse, args.join_reply).start()
    print(f"SOCKS4 proxy on {args.host}:{proxy.port}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    proxy.stop()


if __name__ == "__main__":
    main()
