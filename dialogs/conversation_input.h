// The input box of a conversation window: the keys that send and those that start a new
// line, the typing notices the partner is told while the user types, and the sending of
// what was typed.
#pragma once
#include <windows.h>

// Readies a new window's input box.
void PrepareInput(HWND window);
// The input's text changed (typed, pasted, cut or sent).
void OnInputChanged(HWND window);
// kTypingTimer went off: a typing notice may be due.
void OnTypingTimer(HWND window);
// Sends the whole input as one text: all of its frames are handed to the connection at once,
// or none. What was handed over is shown and leaves the input box; what was not stays, and the
// user is told. An input of only spaces and line breaks sends nothing.
void SendTyped(HWND window);
