"""A small scripted ICQ client for the server's tests, written apart from the server (raw
sockets and struct only) so that a layout mistake on one side does not hide on the other.
It sends the frames a real client sends, byte for byte, and reads what comes back."""
import hashlib
import socket
import struct

ROAST = bytes([0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
               0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C])
CLIENT_ID = b"ICQ Inc. - Product of ICQ (TM).2002a.5.37.1.3728.85"
TIMEOUT = 5.0
# {0946134E-4C7F-11D1-8222-444553540000}: takes UTF-8 messages, the one capability Tovi announces.
CAPABILITY_UTF8 = bytes.fromhex("0946134E4C7F11D18222444553540000")
FAMILY_VERSIONS = [(0x01, 4), (0x13, 4), (0x02, 1), (0x03, 1), (0x15, 1), (0x04, 1), (0x06, 1),
                   (0x09, 1), (0x0A, 1), (0x0B, 1)]


def tlv(t, v=b""):
    return struct.pack(">HH", t, len(v)) + v


def parse_tlvs(data):
    out, at = [], 0
    while at < len(data):
        t, n = struct.unpack_from(">HH", data, at)
        out.append((t, data[at + 4:at + 4 + n]))
        at += 4 + n
    assert at == len(data), "TLVs overrun their block"
    return out


class Frame:
    def __init__(self, raw):
        self.raw = raw
        self.channel = raw[1]
        self.payload = raw[6:]
        if self.channel == 2:
            self.family, self.subtype, self.flags, self.request_id = struct.unpack_from(">HHHI", raw, 6)
            self.data = raw[16:]

    @property
    def key(self):
        return (self.family, self.subtype) if self.channel == 2 else ("ch", self.channel)

    def __repr__(self):
        return f"Frame({self.key}, {self.raw.hex()})"


class Client:
    def __init__(self, port, host="127.0.0.1", on_frame=None):
        self.on_frame = on_frame    # sees every frame read, for tests of where a drop falls
        self.sock = socket.create_connection((host, port), TIMEOUT)
        self.sock.settimeout(TIMEOUT)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = b""
        self.seq = 0

    def close(self):
        self.sock.close()

    def _fill(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("server closed the connection")
            self.buf += chunk

    def read(self, skip_keepalive=True):
        while True:
            self._fill(6)
            assert self.buf[0] == 0x2A, f"frame starts with {self.buf[:6].hex()}"
            length = struct.unpack_from(">H", self.buf, 4)[0]
            self._fill(6 + length)
            raw, self.buf = self.buf[:6 + length], self.buf[6 + length:]
            frame = Frame(raw)
            if self.on_frame:
                self.on_frame(frame)
            if not (skip_keepalive and frame.channel == 5):
                return frame

    def read_until(self, family, subtype, limit=50):
        """Frames up to and including the first SNAC(family, subtype)."""
        seen = []
        for _ in range(limit):
            f = self.read()
            seen.append(f)
            if f.channel == 2 and (f.family, f.subtype) == (family, subtype):
                return seen
        raise AssertionError(f"no ({family:02X},{subtype:02X}) in {seen}")

    def closed_by_server(self):
        """True when the server ends the connection (frames before that are skipped)."""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    return True
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False

    def send_raw(self, data):
        self.sock.sendall(data)

    def flap(self, channel, payload):
        self.seq = (self.seq + 1) & 0xFFFF
        return struct.pack(">BBHH", 0x2A, channel, self.seq, len(payload)) + payload

    def send_flap(self, channel, payload):
        self.send_raw(self.flap(channel, payload))

    def send_snac(self, family, subtype, data=b"", flags=0, request_id=0):
        self.send_flap(2, struct.pack(">HHHI", family, subtype, flags, request_id) + data)


# -- the frames of the client, as built by Tovi --

IDENTITY = (tlv(3, CLIENT_ID) + tlv(0x16, b"\x01\x0a") + tlv(0x17, b"\x00\x05") + tlv(0x18, b"\x00\x25") +
            tlv(0x19, b"\x00\x01") + tlv(0x1A, b"\x0e\x90") + tlv(0x14, b"\x00\x00\x00\x55") +
            tlv(0x0F, b"en") + tlv(0x0E, b"us"))


def login_payload(uin_text: bytes, password: bytes):
    roasted = bytes(b ^ ROAST[i % 16] for i, b in enumerate(password))
    return b"\x00\x00\x00\x01" + tlv(1, uin_text) + tlv(2, roasted) + IDENTITY


def md5_login_data(uin_text: bytes, digest: bytes):
    """The data of SNAC(17,02): the Uin, the digest of the password, the identity."""
    return tlv(1, uin_text) + tlv(0x25, digest) + IDENTITY


def md5_digest(key: bytes, password: bytes):
    return hashlib.md5(key + password + b"AOL Instant Messenger (SM)").digest()


def meta(own_uin, req_type, seq, body=b""):
    block = struct.pack("<IHH", own_uin, req_type, seq) + body
    return tlv(1, struct.pack("<H", len(block)) + block)


def short_info_request(own, target):
    return meta(own, 0x07D0, 8, struct.pack("<HI", 0x04BA, target))


def search_by_uin(own, target):
    return meta(own, 0x07D0, 8, struct.pack("<HI", 0x051F, target))


def details_search(own, fields):
    """fields: [(tlv type, text bytes)], then the closing online-only TLV."""
    body = struct.pack("<H", 0x055F)
    for t, text in fields:
        body += struct.pack("<HHH", t, len(text) + 3, len(text) + 1) + text + b"\x00"
    return meta(own, 0x07D0, 0x0300, body + bytes.fromhex("3002010000"))


def message(to_uin, text: bytes):
    name = str(to_uin).encode()
    frag = b"\x05\x01\x00\x01\x01" + b"\x01\x01" + struct.pack(">H", len(text) + 4) + b"\x00" * 4 + text
    return (bytes.fromhex("0F6F3600FF0A0000") + b"\x00\x01" + bytes([len(name)]) + name +
            tlv(2, frag) + tlv(3) + tlv(6))


def item(name: bytes, group, item_id, type_, tlvs=b""):
    return struct.pack(">H", len(name)) + name + struct.pack(">HHHH", group, item_id, type_, len(tlvs)) + tlvs


def screen_name(uin):
    s = str(uin).encode()
    return bytes([len(s)]) + s


def login(auth_port, uin, password, on_frame=None):
    """(hello frame, reply frame) of one login."""
    c = Client(auth_port, on_frame=on_frame)
    try:
        hello = c.read()
        c.send_flap(1, login_payload(str(uin).encode(), password))
        reply = c.read()
        c.send_flap(4, b"")
        return hello, reply
    finally:
        c.close()


def md5_login(auth_port, uin, password, uin_text=None):
    """(hello, key frame, reply frame) of one MD5 login. A reply that comes in place of the
    key is returned as the key frame, with no reply."""
    c = Client(auth_port)
    name = str(uin).encode() if uin_text is None else uin_text
    try:
        hello = c.read()
        c.send_flap(1, b"\x00\x00\x00\x01")
        c.send_snac(0x17, 0x06, tlv(1, name), request_id=6)
        key_frame = c.read()
        if key_frame.key != (0x17, 0x07):
            return hello, key_frame, None
        key = key_frame.data[2:2 + struct.unpack_from(">H", key_frame.data)[0]]
        c.send_snac(0x17, 0x02, md5_login_data(name, md5_digest(key, password)), request_id=2)
        reply = c.read()
        c.send_flap(4, b"")
        return hello, key_frame, reply
    finally:
        c.close()


def session_address(reply):
    tlvs = dict(parse_tlvs(reply.payload))
    host, port = tlvs[5].split(b":")
    return int(port), tlvs[6]


class Session:
    """A signed-on client, with every frame the server sent during sign-on."""

    # Message flags 0x0B, as Tovi sends them: 0x08 takes typing notices.
    def __init__(self, auth_port, uin, password=b"pw", status=0x0000, ready=True, on_frame=None,
                 capabilities=(CAPABILITY_UTF8,), icbm_flags=0x0B, md5=False):
        self.uin = uin
        self.capabilities = capabilities   # announced just before client ready; None: no (02,04)
        if md5:
            _, _, reply = md5_login(auth_port, uin, password)
            reply.payload = reply.data   # SNAC(17,03)'s TLVs, read as a channel-4 reply's
        else:
            _, reply = login(auth_port, uin, password, on_frame)
        port, cookie = session_address(reply)
        self.c = Client(port, on_frame=on_frame)
        try:
            self._sign_on(uin, cookie, status, ready, icbm_flags)
        except BaseException:
            self.c.close()
            raise

    def _sign_on(self, uin, cookie, status, ready, icbm_flags):
        self.hello = self.c.read()
        self.c.send_flap(1, b"\x00\x00\x00\x01" + tlv(6, cookie))
        self.signon = []
        self.signon += self.c.read_until(0x01, 0x03)
        versions = b"".join(struct.pack(">HH", f, v) for f, v in FAMILY_VERSIONS)
        self.c.send_snac(0x01, 0x17, versions, request_id=0x17)
        self.c.send_snac(0x15, 0x02, short_info_request(uin, uin), request_id=0x00070002)
        self.signon += self.c.read_until(0x01, 0x18)
        self.signon += self.c.read_until(0x15, 0x03)
        self.c.send_snac(0x13, 0x05, b"\x00" * 6, request_id=0x00010005)
        self.signon += self.c.read_until(0x13, 0x06)
        self.c.send_snac(0x15, 0x02, meta(uin, 0x003C, 2), request_id=0x00020001)
        self.c.send_snac(0x04, 0x02, struct.pack(">HIHHHI", 2, icbm_flags, 8000, 999, 999, 0), request_id=2)
        self.c.send_snac(0x13, 0x07, request_id=7)
        self.c.send_snac(0x01, 0x1E, tlv(6, struct.pack(">HH", 0x1000, status)), request_id=0x1E)
        self.offline = self.c.read_until(0x15, 0x03)
        while struct.unpack_from("<H", self.offline[-1].data, 10)[0] != 0x0042:
            self.offline += self.c.read_until(0x15, 0x03)
        if ready:
            self.ready()

    def ready(self):
        if self.capabilities is not None:
            self.announce(self.capabilities)
        self.c.send_snac(0x01, 0x02, b"\x00" * 80, request_id=2)

    def announce(self, capabilities):
        """SNAC(02,04) with the capabilities TLV 0x0005, as Tovi sends it."""
        self.c.send_snac(0x02, 0x04, tlv(5, b"".join(capabilities)), request_id=4)

    def roster(self):
        return next(f for f in self.signon if f.key == (0x13, 0x06))

    def __getattr__(self, name):
        return getattr(self.c, name)
