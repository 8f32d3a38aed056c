// Losing the display taken as the main window's close: the X server gone under the program (a
// logout or shutdown, the connection killed as xkill does) or our window destroyed from outside.
// Xlib would end the process on either; here the loss is recorded, nothing calls into a dead
// display again, and the next message pump posts WM_CLOSE, so the program leaves through its
// exit saves, which need no display.
#pragma once

#include <type_traits>
#include <utility>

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

namespace windowing {
// Before SDL opens the display (on the thread that will own SDL's video): no X error nor a lost
// connection ends the process through Xlib's own handlers from here on. Another thread's
// connection (a test's) is left as Xlib treats it.
void CatchDisplayErrors();
// Runs call, a call into SDL's video or Xlib on the SDL thread. SDL waits on the server in
// places without end (a window being mapped, a new frame's window becoming viewable), and a
// dead connection answers nothing: a display lost inside call leaves it where Xlib found the
// loss, or where the GL library faulted on the dead connection. False then, and at once when the
// display was already lost; true when call ran whole. call is left without unwinding, so nothing
// in it may need it: plain calls on values made before, no object with a destructor, no lock
// taken. atMost (milliseconds, 0 for no bound) also leaves call at its first request to the
// server after that long: for SDL's waits that ask the server again and again.
bool CallWhileDisplayLives(void (*call)(void* context), void* context, unsigned atMost = 0);
template <class Call>
bool WhileDisplayLivesAtMost(unsigned milliseconds, Call&& call) {
  using Plain = std::remove_reference_t<Call>;
  return CallWhileDisplayLives([](void* context) { (*static_cast<Plain*>(context))(); }, &call, milliseconds);
}
template <class Call>
bool WhileDisplayLives(Call&& call) {
  return WhileDisplayLivesAtMost(0, std::forward<Call>(call));
}
// After SDL made a window on the SDL thread: from the first one on, the display's errors are
// ours to take (an X error about anything but our windows still goes to the handler before ours).
void WatchDisplay(SDL_Window* window);
// True once the X server's connection is lost: SDL's video may not be called any more.
bool DisplayLost();
// Whether an SDL event is the X server telling that one of our windows was destroyed (recorded).
bool NoteWindowDestroyed(const SDL_Event& event);
// The pump's part, on the calling thread: a window destroyed from outside gives up its SDL
// window, and a loss becomes WM_CLOSE in the queue of the window it closes.
void TakeDisplayLoss(DWORD thread);
}  // namespace windowing

}  // namespace platform
