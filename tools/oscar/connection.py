"""One client connection: reading whole frames with a bound on waiting, an ordered output
queue that stamps sequence numbers and can deliver a frame in pieces, and the record of
every frame in both directions. VirtualConnection stands in for an account that is online
without a client (bots, scripted presence) and only records what it is sent."""
import asyncio
import itertools
import random
from typing import NamedTuple

from .wire import FLAP_MARKER, BadFrame, Flap

# A client that stops reading while this many writes wait for it is cut off.
MAX_QUEUED_WRITES = 2000

_ids = itertools.count(1)


class Record(NamedTuple):
    n: int               # serial over the whole server, for "since" queries
    conn: object         # the Connection or VirtualConnection
    direction: str       # "in" (the client sent it) or "out" (the server sent it)
    data: bytes          # the whole frame, FLAP header first
    time: float

    @property
    def channel(self):
        return self.data[1]

    @property
    def family(self):
        return int.from_bytes(self.data[6:8], "big") if self.channel == 2 and len(self.data) >= 16 else None

    @property
    def subtype(self):
        return int.from_bytes(self.data[8:10], "big") if self.channel == 2 and len(self.data) >= 16 else None


class Frame(NamedTuple):
    channel: int
    payload: bytes
    data: bytes


class _Base:
    kind = "?"

    def __init__(self, server, sequence_start):
        self.server = server
        self.id = next(_ids)
        self.uin = None
        self.sequence = random.randrange(0x10000) if sequence_start is None else sequence_start
        self.closed = False
        self.close_reason = None
        self.ready = False       # signed on and client ready: visible to others
        self.info = None         # frames.UserInfo once signed on
        self.icbm_flags = 0      # message flags of its SNAC(04,02): 0x08 takes typing notices

    def _stamp(self, frame):
        if isinstance(frame, Flap):
            data = frame.stamp(self.sequence)
            self.sequence = (self.sequence + 1) & 0xFFFF
            return data
        return bytes(frame)

    def describe(self):
        return {"id": self.id, "kind": self.kind, "uin": self.uin, "closed": self.closed,
                "close_reason": self.close_reason, "ready": self.ready}


class VirtualConnection(_Base):
    kind = "virtual"

    def __init__(self, server, uin, info, on_frame=None):
        super().__init__(server, 1)
        # Ready only once the server has made it so (client_ready), as a client is: that is
        # when its watchers hear of it.
        self.uin, self.info, self.ready = uin, info, False
        self.on_frame = on_frame

    def send(self, *frames, pieces=None, delay=0.0):
        for f in frames:
            data = self._stamp(f)
            self.server.record(self, "out", data)
            if self.on_frame:
                try:
                    self.on_frame(self, data)
                except Exception as e:  # a bot's fault must not end the sender's session
                    self.server.log(f"bot {self.uin} failed on a frame: {e!r}")

    def close(self, reason="ended", abort=True):
        if not self.closed:
            self.closed, self.close_reason = True, reason
            self.server.connection_ended(self)

    async def flush(self):
        pass


def split_pieces(data: bytes, pieces):
    """pieces: None (one write), a count of nearly equal parts, or a list of part sizes
    (the rest of the data goes in a last part)."""
    if not pieces:
        return [data]
    if isinstance(pieces, int):
        n = max(1, min(pieces, len(data)))
        step = -(-len(data) // n)
        return [data[i:i + step] for i in range(0, len(data), step)]
    out, at = [], 0
    for size in pieces:
        if at >= len(data):
            break
        out.append(data[at:at + size])
        at += size
    if at < len(data):
        out.append(data[at:])
    return out


class Connection(_Base):
    def __init__(self, server, kind, reader, writer, sequence_start):
        super().__init__(server, sequence_start)
        self.kind = kind
        self.reader, self.writer = reader, writer
        self.peer = writer.get_extra_info("peername")
        self.queue = asyncio.Queue()
        self.writer_task = asyncio.get_running_loop().create_task(self._write_loop())
        self.keepalive_task = None
        self.reading = asyncio.Event()   # cleared while the test has the reading stopped
        self.reading.set()

    async def read_frame(self, timeout=None) -> Frame:
        """The next whole frame; BadFrame when it does not start with the FLAP marker."""
        await self.reading.wait()
        head = await asyncio.wait_for(self.reader.readexactly(6), timeout)
        if head[0] != FLAP_MARKER:
            raise BadFrame(f"frame starts with 0x{head[0]:02X}, not 0x2A")
        length = int.from_bytes(head[4:6], "big")
        payload = await asyncio.wait_for(self.reader.readexactly(length), timeout) if length else b""
        data = head + payload
        self.server.record(self, "in", data)
        return Frame(head[1], payload, data)

    def send(self, *frames, pieces=None, delay=0.05):
        """Queue frames to go out as one write (or in the given pieces), in order."""
        if self.closed:
            return
        if self.queue.qsize() >= MAX_QUEUED_WRITES:
            self.close("client stopped reading")
            return
        stamped = [self._stamp(f) for f in frames]
        self.queue.put_nowait((stamped, pieces, delay))

    async def _write_loop(self):
        try:
            while True:
                stamped, pieces, delay = await self.queue.get()
                try:
                    parts = split_pieces(b"".join(stamped), pieces)
                    for i, part in enumerate(parts):
                        if i:
                            await asyncio.sleep(delay)
                        self.writer.write(part)
                        await self.writer.drain()
                    for data in stamped:
                        self.server.record(self, "out", data)
                finally:
                    self.queue.task_done()
        except (ConnectionError, OSError):
            self.close("connection lost while sending")

    async def flush(self, timeout=5.0):
        """Wait until everything queued so far has been written."""
        try:
            await asyncio.wait_for(self.queue.join(), timeout)
        except asyncio.TimeoutError:
            pass

    def close(self, reason, abort=True):
        """End the connection; abort drops unsent data at once, otherwise it is flushed."""
        if self.closed:
            return
        self.closed, self.close_reason = True, reason
        self.writer_task.cancel()
        if self.keepalive_task:
            self.keepalive_task.cancel()
        transport = self.writer.transport
        if abort:
            transport.abort()
        else:
            transport.close()
        self.server.log(f"{self.kind} connection {self.id} (uin {self.uin}) closed: {reason}")
        self.server.connection_ended(self)

    def start_keepalive(self, interval, make_frame):
        if self.keepalive_task:
            self.keepalive_task.cancel()
            self.keepalive_task = None
        if interval and not self.closed:
            loop = asyncio.get_running_loop()
            self.keepalive_task = loop.create_task(self._keepalive(interval, make_frame))

    async def _keepalive(self, interval, make_frame):
        while not self.closed:
            await asyncio.sleep(interval)
            self.send(make_frame())
