"""A line-based JSON control port on loopback, for scripts that run the server as a separate
process: each request line {"op": name, "args": [...], "kwargs": {...}} gets one answer line
{"ok": true, "result": ...} or {"ok": false, "error": text}. Frames travel as hex."""
import json
import socketserver
import threading

OPS = {
    "mark", "frames", "wait_frame", "wait_online", "wait_offline", "connection_list", "is_online",
    "status", "list_items", "offline_messages", "add_account", "add_list_item", "go_online",
    "go_offline", "send_text", "send_typed", "send_auth_request", "send_auth_reply",
    "send_added_you", "send_keepalive", "send_typing", "store_offline", "drop", "drop_at", "set_keepalive",
    "refuse_edit", "refuse_login", "md5_key", "order_login_reply",
    "capabilities", "set_utf8_capability",
}
MAX_LINE = 1 << 20


def _plain(value):
    if isinstance(value, (bytes, bytearray)):
        return value.hex()
    if isinstance(value, (list, tuple)):
        return [_plain(v) for v in value]
    if isinstance(value, dict):
        return {k: _plain(v) for k, v in value.items()}
    return value


def _run(server, request):
    op = request.get("op")
    args, kwargs = list(request.get("args", [])), dict(request.get("kwargs", {}))
    if op == "send_hex":   # uin, then frames as hex, raw bytes sent as they are
        server.send(args[0], *[bytes.fromhex(h) for h in args[1:]], **kwargs)
        return None
    if op not in OPS:
        raise ValueError(f"unknown op {op!r}")
    if op == "drop_at" and args and isinstance(args[0], list):
        args[0] = tuple(args[0])      # (family, subtype) points arrive as lists
    if isinstance(kwargs.get("extra_block"), str):
        kwargs["extra_block"] = bytes.fromhex(kwargs["extra_block"])
    return getattr(server, op)(*args, **kwargs)


class _Handler(socketserver.StreamRequestHandler):
    def handle(self):
        while True:
            line = self.rfile.readline(MAX_LINE)
            if not line:
                return
            try:
                answer = {"ok": True, "result": _plain(_run(self.server.oscar, json.loads(line)))}
            except Exception as e:  # any fault goes back to the caller, never kills the port
                answer = {"ok": False, "error": f"{type(e).__name__}: {e}"}
            self.wfile.write(json.dumps(answer).encode() + b"\n")


class ControlPort(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, oscar, host="127.0.0.1", port=0):
        super().__init__((host, port), _Handler)
        self.oscar = oscar
        self.port = self.server_address[1]
        threading.Thread(target=self.serve_forever, name="oscar-control", daemon=True).start()

    def stop(self):
        self.shutdown()
        self.server_close()
