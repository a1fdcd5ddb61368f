// The one process-wide protocol state the handlers and the windows share.
#include "handlers/protocol_state.h"

ProtocolState g_protocol;
