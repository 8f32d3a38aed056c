// Losing the display taken as the main window's close: the X server gone under the program (a
// logout or shutdown, the connection killed as xkill does) or our window destroyed from outside.
// Xlib would end the process on either; here the loss is recorded, nothing calls into a dead
// display again, and the next message pump posts WM_CLOSE, so the program leaves through its
// exit saves, which need no display. A call into the display under way when the loss is found is
// left (DisplayCall.h).
#pragma once

#include "platform/kernel/Types.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

enum class DisplayLoss {
  kConnection,  // the X server's connection is gone
  kWindow,      // the window was destroyed from outside; the display lives on
};

// Runs on the thread whose pump takes the loss, before the close is posted to its window.
using DisplayLossHook = void (*)(DisplayLoss what);
void SetDisplayLossHook(DisplayLossHook taken);
// True once the X server's connection was lost or one of our windows destroyed from outside. A
// call into the display may have been left with Xlib's display locked: the program ends without
// the libraries' own exit code (_exit), which would wait on that lock or ask the dead server.
bool DisplayWasLost();

namespace windowing {
// Before SDL opens the display (on the thread that will own SDL's video): no X error nor a lost
// connection ends the process through Xlib's own handlers from here on. Another thread's
// connection (a test's) is left as Xlib treats it.
void CatchDisplayErrors();
// After SDL made a window on the SDL thread: from the first one on, the display's errors are
// ours to take (an X error about anything but our windows still goes to the handler before ours).
void WatchDisplay(SDL_Window* window);
// True once the X server's connection is lost: SDL's video may not be called any more.
bool DisplayLost();
// True while one of our windows destroyed from outside is not yet taken by the pump.
bool WindowLost();
// Whether an SDL event is the X server telling that one of our windows was destroyed (recorded).
bool NoteWindowDestroyed(const SDL_Event& event);
// The pump's part, on the calling thread: a window destroyed from outside gives up its SDL
// window, and a loss becomes WM_CLOSE in the queue of the window it closes.
void TakeDisplayLoss(DWORD thread);
}  // namespace windowing

}  // namespace platform
