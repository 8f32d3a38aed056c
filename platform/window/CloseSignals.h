// The session's end (SIGTERM at logout or shutdown, SIGHUP when the terminal goes, SIGINT from
// Ctrl+C) taken as the main window's close, so the program leaves through its own exit.
#pragma once

#include "platform/kernel/Types.h"

namespace platform {

// Runs on the thread that takes the signal, at its message pump (not in the signal handler), with
// the signal's name ("SIGTERM", "SIGHUP", "SIGINT"), before the close is posted.
using CloseSignalHook = void (*)(const char* signalName);

// From now on each of the three signals is only recorded by its handler; the next message pump of
// a thread that owns a top-level window posts WM_CLOSE to its first such window. Before the
// program's first top-level window is made and its thread pumps messages, there is nothing to save
// and nothing to take the close: a signal then ends the program as it would uncaught (its default
// action), wherever the start is held. After that, one that arrives while no window
// exists (after the window is gone, while the exit saves are written) waits for one. A message box
// up when a signal comes is answered as its default button, so its thread goes on. Signals stay
// caught until the process ends: a second one while the exit saves are written is only recorded
// (at most one more close, which a closing application ignores), never an abrupt end; SIGKILL is
// the way to end a program that no longer answers. A signal the program was started with ignored
// (nohup, a background job) stays ignored. False, with a line on stderr, when a handler cannot be
// installed.
bool CatchCloseSignals(CloseSignalHook taken);

namespace windowing {
// The pump's part: on the calling thread, a recorded signal becomes WM_CLOSE in the queue.
void TakeCloseSignal(DWORD thread);
}  // namespace windowing

}  // namespace platform
