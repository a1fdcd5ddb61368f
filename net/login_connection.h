// The login connection: the authorization server's handshake, with the roasted password or
// with the MD5 digest of it, from the connection to the reply under one deadline.
#pragma once
#include "net/connect.h"
#include "net/session_run.h"
#include "protocol/login.h"

// Why an attempt ends when its connection could not be made.
SessionEnd ConnectionEnd(Connection connection);

// Logs in with the settings of this moment. true with `result` filled (the session server's
// address and the cookie); false with run.end saying why not.
bool LogIn(SessionRun& run, LoginResult& result);
