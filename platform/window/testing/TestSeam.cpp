// The window layer's test seam, in the test library: what it sets and reads is the layer's own.
#include <SDL.h>

#include <cstring>

#include "platform/window/testing/TestSeam.h"
#include "platform/window/WindowInternal.h"

namespace platform::testing {
using namespace windowing;

namespace {

// Packs the kinds that need only numbers and a flag. The last number goes into both button and
// key, so a right button press carries 1 in each and the kind has to tell which is meant; for
// focus, down holds whether it was gained.
void Inject(HWND window, RawEvent::Kind kind, int a = 0, int b = 0, int c = 0, bool down = false) {
  RawEvent e{};
  e.kind = kind;
  e.window = window;
  e.x = a;
  e.y = b;
  e.button = c;
  e.key = c;
  e.down = down;
  PostRawEvent(e);
}

}  // namespace

void InjectKey(HWND window, int virtualKey, bool down) { Inject(window, RawEvent::kKey, 0, 0, virtualKey, down); }
void InjectMouseMove(HWND window, int x, int y) { Inject(window, RawEvent::kMove, x, y); }
// Pushed on SDL's own queue, not posted as a raw event like the injected input, so it arrives the
// way SDL's motion events do. The event names its window by SDL's id, so a window without an SDL
// window gets nothing.
void DeliverPointerNotice(HWND window, int x, int y) {
  std::shared_ptr<Wnd> w = Find(window);
  if (!w || w->sdl == nullptr) return;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(w->sdl);
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}
void InjectMouseButton(HWND window, MouseButton button, bool down, int x, int y) {
  Inject(window, RawEvent::kButton, x, y, button, down);
}
void InjectWheel(HWND window, int notches) {
  RawEvent e{};
  e.kind = RawEvent::kWheel;
  e.window = window;
  e.wheel = notches;
  PostRawEvent(e);
}
void InjectMouseLeave(HWND window) { Inject(window, RawEvent::kLeave); }
void InjectClose(HWND window) { Inject(window, RawEvent::kClose); }
void InjectMinimize(HWND window) { Inject(window, RawEvent::kMinimize); }
void InjectMaximize(HWND window) { Inject(window, RawEvent::kMaximize); }
void InjectRestore(HWND window) { Inject(window, RawEvent::kRestore); }
void InjectLeaveFullScreen(HWND window) {
  RawEvent e{};
  e.kind = RawEvent::kRestore;
  e.window = window;
  e.leftFullScreen = true;
  PostRawEvent(e);
}
void InjectFocus(HWND window, bool gained) { Inject(window, RawEvent::kFocus, 0, 0, 0, gained); }

void InjectImeComposition(HWND window, const std::string& utf8, int cursor) {
  RawEvent e{};
  e.kind = RawEvent::kImeEdit;
  e.window = window;
  e.text = utf8;
  e.x = cursor;
  PostRawEvent(e);
}

void InjectImeCommit(HWND window, const std::string& utf8) {
  RawEvent e{};
  e.kind = RawEvent::kImeCommit;
  e.window = window;
  e.text = utf8;
  PostRawEvent(e);
}

bool IsTextInputOn() { return TextInputWanted(); }

// The faked state is stored and followed under one hold of the lock.
void SetManagerState(HWND window, bool managed, bool fullScreen, bool maximized) {
  auto w = Find(window);
  if (!w) return;
  Lock guard(S().lock);
  w->managerFaked = managed;
  w->fakedManager = ManagerState{managed, fullScreen, maximized};
  FollowManager(*w);
}

// Only the two numbers change; the SDL window itself is left alone, unlike in ResizeRealWindow.
void SetRealWindowSize(HWND window, int width, int height) {
  auto w = Find(window);
  if (!w) return;
  Lock guard(S().lock);
  w->forcedWidth = width;
  w->forcedHeight = height;
}

// Refused off the SDL thread and under the dummy driver. The size is read back after the request,
// so true means SDL now reports exactly the size asked for.
bool ResizeRealWindow(HWND window, int width, int height) {
  auto w = Find(window);
  if (!w || width <= 0 || height <= 0) return false;
  Lock guard(S().lock);
  if (w->sdl == nullptr || S().dummyDriver || !OnSdlThread()) return false;
  SDL_SetWindowSize(w->sdl, width, height);
  int rw = 0, rh = 0;
  SDL_GetWindowSize(w->sdl, &rw, &rh);
  return rw == width && rh == height;
}

void SetPresentPath(PresentPath path) {
  Lock guard(S().lock);
  S().forcedPresentPath = path;
}

PresentPath GetPresentPath(HWND window) {
  auto w = Find(window);
  if (!w) return PresentPath::Automatic;
  Lock guard(S().lock);
  return w->presentPath;
}

// Switching either way drops the last picture, so ReadShownPixels cannot hand out one from an
// earlier capture.
void CaptureShownPixels(HWND window, bool on) {
  auto w = Find(window);
  if (!w) return;
  Lock guard(S().lock);
  w->readBack = on;
  w->shown.clear();
  w->shownWidth = w->shownHeight = 0;
}

// Each output may be null, and on false none of them is written.
bool ReadShownPixels(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
  auto w = Find(window);
  if (!w) return false;
  Lock guard(S().lock);
  if (w->shown.empty()) return false;
  if (pixels != nullptr) *pixels = w->shown;
  if (width != nullptr) *width = w->shownWidth;
  if (height != nullptr) *height = w->shownHeight;
  return true;
}

// The mode is read before the change, as PublishIfDisplayChanged needs the old one to compare
// with; the inner block lets the lock go before that call.
void SetDesktopBitsPerPixel(int bits) {
  DisplayMode before = GetCurrentDisplayMode();
  {
    Lock guard(S().lock);
    S().desktopBits = bits;
  }
  PublishIfDisplayChanged(before);
}

// Width and height count only as a pair: 800 x 0 stores 0 x 0. The refresh rate stands apart, so
// 0, 0, 75 still stores 75.
void SetDesktopSize(int width, int height, int refreshRate) {
  DisplayMode before = GetCurrentDisplayMode();
  {
    Lock guard(S().lock);
    S().testDesktopWidth = width > 0 && height > 0 ? width : 0;
    S().testDesktopHeight = width > 0 && height > 0 ? height : 0;
    S().testDesktopRefresh = refreshRate > 0 ? refreshRate : 0;
  }
  PublishIfDisplayChanged(before);
}

void SetSwapMouseButtons(bool swapped) {
  Lock guard(S().lock);
  S().swapButtons = swapped;
}

void ResetInputState() {
  State& s = S();
  Lock guard(s.lock);
  std::memset(s.keys, 0, sizeof s.keys);
  s.cursor = POINT{-32768, -32768};
}

// The table is indexed by virtual key, so codes outside 0 to 255 are ignored. Down sets the high
// bit alone, which also clears the toggle bit.
void SetKeyState(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  State& s = S();
  Lock guard(s.lock);
  s.keys[virtualKey] = down ? 0x80 : 0;
}

// The namespace must be spelled out here: the bare name would find this function first and call
// itself without end.
int CursorDisplayCount() { return windowing::CursorDisplayCount(); }
HCURSOR CurrentCursor() { return windowing::CurrentCursor(); }

int WindowCount() {
  Lock guard(S().lock);
  return static_cast<int>(S().windows.size());
}

void CaptureFrames(bool on) { CapturePresentedFrames(on); }

// The mode's numbers are written even when the answer is false.
bool IsDisplayChanged(int* width, int* height, int* bits) {
  State& s = S();
  Lock guard(s.lock);
  if (width) *width = s.modeWidth;
  if (height) *height = s.modeHeight;
  if (bits) *bits = s.modeBits;
  return s.displayChanged;
}

}  // namespace platform::testing
