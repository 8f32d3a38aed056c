// The real window as the X server has it now, asked directly: SDL learns a new size or place
// only when it reads the server's notice of it, and a picture sized by SDL's idea before then
// lands at the wrong scale or place while the window manager switches the window's mode.
#pragma once

struct SDL_Window;
struct _XDisplay;
union SDL_Event;

namespace platform::windowing {

// The X display connection and window SDL shows the window in now (SDL makes a new one when a
// renderer needs another kind); false when it is not on an X server.
bool XWindowOf(SDL_Window* window, _XDisplay** display, unsigned long* xwindow);
// From now on the server paints the window black wherever it is resized or exposed, until the
// next picture: a switch between modes shows a blank, never the screen's stale contents, nor the
// old picture at its old size. Only on the SDL thread.
void PaintBlackOnResize(SDL_Window* window);
// The window shows black now, until the next picture.
void BlankNow(SDL_Window* window);
// Asks the server to map the window and waits for it at most `milliseconds`: SDL's own show
// waits without end, and a window manager may hold a map request as long as it likes. True once
// the window is mapped (SDL's show then waits for nothing), and when there is no X server to
// ask; false while the manager still holds it (SDL learns of the map at a later pump).
bool MapWithin(SDL_Window* window, int milliseconds);
// The window put at the rectangle (root coordinates), raised and given the keyboard, as a manager
// would put a window it holds full screen; only where no manager carries a full screen out. A
// manager that holds the window without doing so (`fromManager`) lets go of it first: the window
// leaves its frame and places itself (override-redirect) until GiveBackToManager.
void PlaceOnServer(SDL_Window* window, int x, int y, int width, int height, bool fromManager);
// A window PlaceOnServer took from its manager is handed back to it, which frames it again; the
// manager's map is waited for `milliseconds` at most. Nothing for any other window.
void GiveBackToManager(SDL_Window* window, int milliseconds);
// Whether the event (SDL's copy of the X server's) asks the manager to iconify a window that
// PlaceOnServer took from it, as a task bar or the player's key asks (WM_CHANGE_STATE to the
// root): the manager never acts on it for a window beyond its reach, so the program must.
bool AskedToIconifyWhileTaken(SDL_Window* window, const SDL_Event& event);
// A window PlaceOnServer took from its manager is raised by the program itself: asked to
// activate it, the manager would act on the frame it kept, not on the window. False for any
// other window, which the manager raises.
bool RaiseWhileTaken(SDL_Window* window);
// Raises a window PlaceOnServer took from its manager again whenever the event (SDL's copy of the
// X server's, heard on the root while the window is taken) maps or restacks the manager's frame it
// left: a manager may keep that frame, empty, and bring it back over the window.
void KeepAboveLeftFrame(SDL_Window* window, const SDL_Event& event);
// The window's frame put with its outer corner at (x, y) (root coordinates), as a new window's is
// (a manager frames a window towards its corner): SDL would put the window itself there, or move
// it by the frame it knew before full screen. The window without a manager goes there itself.
// False when there is no X server to ask.
bool MoveFrameTo(SDL_Window* window, int x, int y);
// Asks a compositing manager to leave the window's picture alone while it is full screen, and
// takes the request back on leaving (_NET_WM_BYPASS_COMPOSITOR).
void BypassCompositor(SDL_Window* window, bool fullScreen);
// The window's place on the screen and size on the server; false when there is no X server to
// ask (SDL's idea counts).
bool ReadServerGeometry(SDL_Window* window, int* x, int* y, int* width, int* height);
// Its size alone, in one round trip.
bool ReadServerSize(SDL_Window* window, int* width, int* height);
// SDL told of the window's geometry on the server (root coordinates) as the server's own notice
// would tell it, where SDL believes another size: SDL gives a full-screen window the size of the
// monitor it knows and takes a later size only from a notice of a change, which never comes when
// the server had the window at that size before. Only on the SDL thread; false when there is no
// X server, or when notices SDL has yet to read may say more (they are newer than this reading).
bool TellSdlServerGeometry(SDL_Window* window, int x, int y, int width, int height);
// The pointer's place in the window's coordinates on the server, and on the screen when asked;
// false when there is no X server to ask or the pointer is on another screen.
bool ReadServerPointer(SDL_Window* window, int* x, int* y, int* screenX = nullptr, int* screenY = nullptr);

}  // namespace platform::windowing
