// What the window manager itself holds of a window, read from the X server: SDL 2 keeps its own
// idea of full screen and maximise and never learns that the manager changed them, and the
// events it sends while it follows its own requests do not tell the two apart.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace platform::windowing {

// Which window manager the screen has, if any, and what it carries out: the one reading every
// part of the program asks, read afresh each time (a manager may come or go while the program
// runs).
struct ScreenManager {
  bool x11 = false;         // read from an X server; elsewhere SDL's driver does it all
  bool there = false;       // it takes the root's maps and configures, even while too busy to answer
  bool ewmh = false;        // it names itself on the root, and so keeps the windows' states
  bool fullScreen = false;  // it lists _NET_WM_STATE_FULLSCREEN among what it supports
  bool frameExtents = false;  // it tells each frame's extents (_NET_FRAME_EXTENTS)
  // Whether a full screen asked of the manager happens: else the program places the window over
  // its monitor itself.
  bool CarriesOutFullScreen() const { return !x11 || (there && ewmh && fullScreen); }
};

struct ManagerState {
  bool known = false;  // false: no X11 window manager to ask (another video driver, no manager)
  bool fullScreen = false;
  bool maximized = false;  // both ways
  bool hidden = false;     // minimised
};

// Only on the SDL thread.
ScreenManager ReadScreenManager(SDL_Window* window);
// Known only where ReadScreenManager finds a manager that names itself.
ManagerState ReadManagerState(SDL_Window* window);
// Whether the manager has the window in a frame now: it tells the frame's extents, holds the
// window out of full screen and has it in a frame window of its own. False when there is no X
// server or manager to ask.
bool FramedByManager(SDL_Window* window);
// Asks the manager to take its full screen off the window (a _NET_WM_STATE removal): one it kept
// through an iconic time while the window left it is otherwise asked again for nothing.
void AskFullScreenOff(SDL_Window* window);
// Asks SDL for the X server's own events (a window's state changes arrive among them).
void ListenForManagerState();
// Whether an SDL event is the X server telling that a window's manager state changed.
bool IsManagerStateChange(const SDL_Event& event);

}  // namespace platform::windowing
