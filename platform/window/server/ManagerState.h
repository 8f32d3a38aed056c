// What the window manager itself holds of a window, read from the X server: SDL 2 keeps its own
// idea of full screen and maximise and never learns that the manager changed them, and the
// events it sends while it follows its own requests do not tell the two apart.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace platform::windowing {

struct ManagerState {
  bool known = false;  // false: no X11 window manager to ask (another video driver, no manager)
  bool fullScreen = false;
  bool maximized = false;  // both ways
  bool hidden = false;     // minimised
};

// Only on the SDL thread.
ManagerState ReadManagerState(SDL_Window* window);
// Asks SDL for the X server's own events (a window's state changes arrive among them).
void ListenForManagerState();
// Whether an SDL event is the X server telling that a window's manager state changed.
bool IsManagerStateChange(const SDL_Event& event);

}  // namespace platform::windowing
