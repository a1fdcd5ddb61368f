"""OSCAR byte layouts as the server speaks them: FLAP frames, SNAC headers, TLVs, the
password roasting, and a bounded reader that turns any overrun into BadFrame."""
import struct

FLAP_MARKER = 0x2A
CH_START, CH_SNAC, CH_ERROR, CH_END, CH_KEEPALIVE = 1, 2, 3, 4, 5
FLAP_VERSION = b"\x00\x00\x00\x01"

# The published OSCAR password-roasting table.
ROAST_TABLE = bytes.fromhex("F32681C43986DB9271A3B9E6537A957C")


class BadFrame(Exception):
    """A client frame that does not hold what its lengths and types promise."""


def roast(password: bytes) -> bytes:
    return bytes(b ^ ROAST_TABLE[i % 16] for i, b in enumerate(password))


def u8(v): return struct.pack(">B", v)
def u16(v): return struct.pack(">H", v)
def u32(v): return struct.pack(">I", v)
def le16(v): return struct.pack("<H", v)
def le32(v): return struct.pack("<I", v)


def tlv(t: int, value: bytes = b"") -> bytes:
    if len(value) > 0xFFFF:
        raise ValueError("TLV value longer than 65535 bytes")
    return u16(t) + u16(len(value)) + value


def le_tlv(t: int, value: bytes) -> bytes:
    """A TLV inside an ICQ meta block: type and length little-endian."""
    return le16(t) + le16(len(value)) + value


def screen_name(name) -> bytes:
    """One length byte, then the name (a Uin in decimal for ICQ)."""
    text = str(name).encode("ascii") if isinstance(name, int) else bytes(name)
    if len(text) > 255:
        raise ValueError("screen name longer than 255 bytes")
    return u8(len(text)) + text


def snac(family: int, subtype: int, data: bytes = b"", flags: int = 0, request_id: int = 0) -> bytes:
    """The payload of a channel-2 frame: SNAC header and data."""
    return struct.pack(">HHHI", family, subtype, flags, request_id) + data


class Flap:
    """A frame waiting for its sequence number, which the connection stamps when it is sent."""

    __slots__ = ("channel", "payload")

    def __init__(self, channel: int, payload: bytes = b""):
        if len(payload) > 0xFFFF:
            raise ValueError("FLAP payload longer than 65535 bytes")
        self.channel = channel
        self.payload = bytes(payload)

    def stamp(self, sequence: int) -> bytes:
        return struct.pack(">BBHH", FLAP_MARKER, self.channel, sequence & 0xFFFF,
                           len(self.payload)) + self.payload

    def __repr__(self):
        return f"Flap({self.channel}, {self.payload.hex()})"


def snac_flap(family, subtype, data=b"", flags=0, request_id=0) -> Flap:
    return Flap(CH_SNAC, snac(family, subtype, data, flags, request_id))


class Reader:
    """Reads fields from one block of bytes; never past its end."""

    def __init__(self, data: bytes, start: int = 0, end: int = None):
        self.data = data
        self.pos = start
        self.end = len(data) if end is None else end
        if not 0 <= start <= self.end <= len(data):
            raise BadFrame("reader bounds outside the frame")

    def left(self) -> int:
        return self.end - self.pos

    def take(self, n: int, what: str = "field") -> bytes:
        if n < 0 or n > self.left():
            raise BadFrame(f"{what}: {n} bytes claimed, {self.left()} left")
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def _unpack(self, fmt, n, what):
        return struct.unpack(fmt, self.take(n, what))[0]

    def u8(self, what="byte"): return self._unpack(">B", 1, what)
    def u16(self, what="word"): return self._unpack(">H", 2, what)
    def u32(self, what="dword"): return self._unpack(">I", 4, what)
    def le16(self, what="word"): return self._unpack("<H", 2, what)
    def le32(self, what="dword"): return self._unpack("<I", 4, what)

    def sub(self, n: int, what: str = "block") -> "Reader":
        """A reader over the next n bytes; this reader moves past them."""
        if n < 0 or n > self.left():
            raise BadFrame(f"{what}: {n} bytes claimed, {self.left()} left")
        inner = Reader(self.data, self.pos, self.pos + n)
        self.pos += n
        return inner

    def screen_name(self, what="screen name") -> bytes:
        return self.take(self.u8(what), what)

    def tlv(self, what="TLV"):
        t = self.u16(what)
        return t, self.take(self.u16(what), f"{what} 0x{t:04X}")

    def tlvs(self, what="TLV"):
        """Every TLV up to the end of this reader."""
        out = []
        while self.left():
            out.append(self.tlv(what))
        return out

    def le_tlvs(self, what="meta TLV"):
        out = []
        while self.left():
            t = self.le16(what)
            out.append((t, self.take(self.le16(what), f"{what} 0x{t:04X}")))
        return out


def first_tlv(tlvs, t):
    for typ, value in tlvs:
        if typ == t:
            return value
    return None


class Snac:
    """A received channel-2 frame taken apart: header fields and a reader over the data."""

    __slots__ = ("family", "subtype", "flags", "request_id", "data")

    def __init__(self, payload: bytes):
        r = Reader(payload)
        if r.left() < 10:
            raise BadFrame("channel-2 frame shorter than a SNAC header")
        self.family, self.subtype, self.flags = r.u16(), r.u16(), r.u16()
        self.request_id = r.u32()
        if self.flags & 0x8000:
            r.take(r.u16("SNAC extra block length"), "SNAC extra block")
        self.data = payload[r.pos:]

    def reader(self) -> Reader:
        return Reader(self.data)
