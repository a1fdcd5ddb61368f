"""A local OSCAR (ICQ) server for tests and the demo; see tools/README.md."""
from .server import OscarServer, snac_of
from .wire import Flap

__all__ = ["OscarServer", "Flap", "snac_of"]
