// A call into the display that may not end: SDL waits on the X server in places without end (a
// window being mapped, a new frame's window becoming viewable), and a dead connection answers
// nothing. Such a call is made through CallWhileDisplayLives, which leaves it where the display's
// loss is found, or once its bound has passed.
#pragma once

#include <type_traits>
#include <utility>

struct _XDisplay;

namespace platform::windowing {

// Runs call, a call into SDL's video or Xlib on the SDL thread. A display lost inside call leaves
// it where Xlib found the loss, or where the GL library faulted on the dead connection. False
// then, and at once when the display was already lost; true when call ran whole. call is left
// without unwinding, so nothing in it may need it: plain calls on values made before, no object
// with a destructor, no lock taken. atMost (milliseconds, 0 for no bound) also leaves call at its
// first request to the server after that long: for SDL's waits that ask the server again and
// again.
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

// The display's loss handlers' part. Whether this thread is inside a call into the display.
bool InDisplayCall();
// Leaves the call under way on this thread, from a handler inside it (only when InDisplayCall).
[[noreturn]] void LeaveDisplayCall();
// Xlib's after-function for SDL's display, run after each of its calls there: a call under way
// is left once one of our windows is gone (SDL would wait on it without end) or its bound has
// passed.
int LeaveIfWindowLostOrLate(_XDisplay* display);

}  // namespace platform::windowing
