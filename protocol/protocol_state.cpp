// The one process-wide protocol state the handlers and the windows share.
#include "protocol/protocol_state.h"

ProtocolState g_protocol;
