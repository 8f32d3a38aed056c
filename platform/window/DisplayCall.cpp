// The frame of a call into the display: where a loss inside it, or its bound, leaves it to.
#include "platform/window/DisplayCall.h"

#include <SDL.h>

#include <csetjmp>

#include "platform/window/server/DisplayLoss.h"

namespace platform::windowing {
namespace {

// A call into the display under way on this thread.
struct Frame {
  sigjmp_buf escape;
  Uint64 until = 0;  // SDL's ticks; 0: no bound
};
thread_local Frame* t_call = nullptr;

}  // namespace

bool CallWhileDisplayLives(void (*call)(void*), void* context, unsigned atMost) {
  if (DisplayLost() || WindowLost()) return false;
  Frame frame;
  if (atMost != 0) frame.until = SDL_GetTicks64() + atMost;
  Frame* const outer = t_call;
  if (sigsetjmp(frame.escape, 0) != 0) {
    t_call = outer;
    return false;
  }
  t_call = &frame;
  call(context);
  t_call = outer;
  return true;
}

bool InDisplayCall() { return t_call != nullptr; }

void LeaveDisplayCall() { siglongjmp(t_call->escape, 1); }

// Run with the display unlocked and Xlib's call whole.
int LeaveIfWindowLostOrLate(_XDisplay*) {
  if (t_call == nullptr) return 0;
  if (WindowLost() || (t_call->until != 0 && SDL_GetTicks64() >= t_call->until)) LeaveDisplayCall();
  return 0;
}

}  // namespace platform::windowing
