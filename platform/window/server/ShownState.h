// Whether the window is really shown, iconic or left for another, as the X server and the window
// manager say: SDL reports every unmap as a minimise and every focus change as the user's, but a
// manager unmaps, reparents and maps a window again on its own ways (taking its frame off for full
// screen), and takes the focus away for a moment while it does.
#pragma once

#include "platform/window/WindowState.h"

struct SDL_Window;

namespace platform::windowing {

enum class ShownOnServer {
  kUnknown,  // no X server to ask
  kIconic,   // the manager holds it iconified (WM_STATE Iconic, or _NET_WM_STATE_HIDDEN)
  kShown,    // mapped and not iconified
  kNeither,  // unmapped and not (yet) said iconic: on the manager's way somewhere
};

// Only on the SDL thread.
ShownOnServer ReadShownOnServer(SDL_Window* window);
// Whether another client's window holds the focus the window lost: the manager's active window
// where it names one, else the server's focus. A focus gone to nobody, to the desktop or to the
// manager itself (as while it remaps the window) is not another's. True when there is no X server
// to ask.
bool AnotherWindowFocused(SDL_Window* window);
// The window as the server has it now, for its WindowState: viewable, iconic, covering a monitor
// SDL knows (any, where SDL knows none). False when there is no X server to ask.
bool ReadWindowOnServer(SDL_Window* window, ServerReading* reading);

}  // namespace platform::windowing
