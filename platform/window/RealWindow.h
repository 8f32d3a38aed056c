// The real window as the X server has it now, asked directly: SDL learns a new size or place
// only when it reads the server's notice of it, and a picture sized by SDL's idea before then
// lands at the wrong scale or place while the window manager switches the window's mode.
#pragma once

struct SDL_Window;

namespace platform::windowing {

// The server paints a window black when it is resized or exposed, until the next picture: a
// switch between modes shows a blank, never the screen's stale contents. Only on the SDL thread.
void PaintBlackUntilShown(SDL_Window* window);
// The window is painted black now, until the next picture.
void BlankUntilShown(SDL_Window* window);
// The window's place on the screen and size on the server; false when there is no X server to
// ask (SDL's idea counts).
bool ReadServerGeometry(SDL_Window* window, int* x, int* y, int* width, int* height);
// Its size alone, in one round trip.
bool ReadServerSize(SDL_Window* window, int* width, int* height);
// The pointer's place in the window's coordinates on the server; false when there is no X
// server to ask or the pointer is on another screen.
bool ReadServerPointer(SDL_Window* window, int* x, int* y);

}  // namespace platform::windowing
