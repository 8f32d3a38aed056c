// Shared between the window layer's own files: the tables every call works on (classes,
// windows, per-thread queues, input state, the display), raw input on its way to becoming
// messages, and showing a picture in a window's SDL window. One recursive lock guards every
// table; window procedures are never called under it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"
#include "platform/window/DisplaySwitch.h"
#include "platform/window/server/ManagerState.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"
#include "platform/window/WindowState.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

struct RawEvent {
  enum Kind {
    kKey, kMove, kLeave, kButton, kWheel, kClose, kMinimize, kMaximize, kRestore, kFocus, kExpose,
    kImeEdit,    // the composition string is now `text` (UTF-8), its cursor `x` characters in
    kImeCommit,  // the input method committed `text` (UTF-8)
  };
  Kind kind = kKey;
  HWND window = nullptr;
  int x = 0;
  int y = 0;
  int button = 0;  // 0 left, 1 right, 2 middle (physical)
  int key = 0;     // virtual key
  int wheel = 0;   // notches, positive away from the user
  bool down = false;
  bool leftFullScreen = false;     // kRestore: the window manager ended full screen
  bool enteredFullScreen = false;  // kMaximize: the window manager put the window in full screen
  bool fromSdl = false;         // the real pointer's, not a test's injected input
  std::string text;
};

// Queues the event for the thread that owns its window; translated at that thread's next pump.
void PostRawEvent(const RawEvent& event);

// Shows a frame (width x height X8R8G8B8, rows pitch bytes apart) in the window's SDL window, scaled
// with its aspect kept; null pixels show the last frame again. Only on the SDL thread.
bool ShowPicture(HWND window, const void* pixels, int width, int height, int pitch);

// The pump hooks of the calling thread (Present.h), run by its message pump.
void RunPumpHooks();

namespace windowing {

struct ClassRec {
  WNDCLASSEXA cls{};
  std::string name;
  std::string menuName;
  bool system = false;
};

struct SentItem {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentItem>> sent;
  std::deque<RawEvent> raw;
};

struct Wnd {
  HWND handle = nullptr;
  std::string className;
  bool systemClass = false;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // outer rectangle in screen coordinates
  std::string title;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  DWORD thread = 0;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  // The window manager holds the real window maximised: its maximise took the window to full
  // screen, so its restore is the way back, and leaving full screen gives up the maximise.
  bool wmMaximized = false;
  bool fullScreen = false;
  // The window manager has been seen holding the full screen we asked for: from then on its
  // state without full screen is the manager ending it.
  bool managerHeldFullScreen = false;
  // The program left full screen and the window manager has not yet been seen without it, or
  // without the maximise that led there: what it still holds is what was given up, not a new
  // full screen or maximise of its own.
  bool managerStillHoldsOurs = false;
  bool managerStillMaximized = false;
  // SDL reported a minimise, or a focus lost in full screen, that the server has yet to confirm:
  // a manager that remaps the window (taking its frame off for full screen) unmaps it and takes
  // its focus away for a moment, and one that iconifies may say so a moment after the unmap.
  bool minimizePending = false;
  bool focusLostPending = false;
  // The window's state as the server shows it, fed each pump; the program's requests are told to
  // it as they are made. `stateReadAt`: SDL's ticks at its last reading.
  WindowState serverState;
  uint32_t stateReadAt = 0;
  // Test seam: the window manager's state answered instead of the X server's.
  bool managerFaked = false;
  ManagerState fakedManager;
  bool paintPending = false;
  bool erasePending = false;
  // The area waiting to be painted, in client coordinates: the whole client area, or the union
  // of the rectangles invalidated since the last paint.
  bool updateWhole = false;
  bool hasUpdate = false;
  RECT update{};
  SDL_Window* sdl = nullptr;
  // A mode switch or placement the server has yet to show, and the picture to show after it.
  DisplaySwitch displaySwitch;
  // What SetWindowPos asked that the real window has yet to take (kPlace bits): it is taken at
  // the thread's next pump, picture or show, so a switch to full screen that follows at once
  // replaces it rather than showing the window at a passing place and size on the way.
  unsigned placePending = 0;
  // Chosen at the first picture shown: a renderer and its texture, or the window's surface.
  PresentPath presentPath = PresentPath::Automatic;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int forcedWidth = 0;
  int forcedHeight = 0;
  // A test's read-back of the real window: on only when asked, the last picture shown.
  bool readBack = false;
  std::vector<uint32_t> shown;
  int shownWidth = 0;
  int shownHeight = 0;
  std::vector<std::string> listItems;
  int listSelection = LB_ERR;
};

// One line of the play tests' input script: at a frame, an input event, a dump of the last
// presented frame or the close; or a wait for a log line, from which the frames of the steps
// after it count.
struct ScriptStep {
  enum Kind { kEvent, kDump, kWait, kClose, kEvery };
  Kind kind = kEvent;
  int frame = 0;
  std::string text;  // the dump's path; the awaited text (Shift-JIS)
  RawEvent event;
  // kEvery: the tap's period, and what it taps in turn: keys, or left clicks at points.
  int period = 0;
  std::vector<POINT> cycle;  // {vk, 0} or {x, y}
};

struct State {
  std::recursive_mutex lock;
  std::condition_variable_any changed;
  std::map<std::string, ClassRec> classes;  // key: upper-case name
  std::map<HWND, std::shared_ptr<Wnd>> windows;
  std::map<uint32_t, HWND> bySdlId;
  std::map<DWORD, Queue> queues;
  uintptr_t nextHandle = 0x10010;
  HWND active = nullptr;
  HWND focus = nullptr;
  BYTE keys[256] = {};
  POINT cursor{-32768, -32768};
  // The cursor was last placed by the real pointer (SDL's), so it may be read again from it.
  bool cursorFromSdl = false;
  bool swapButtons = false;
  int desktopBits = 32;
  // A desktop size and refresh rate a test fixed (0: the display's own).
  int testDesktopWidth = 0, testDesktopHeight = 0, testDesktopRefresh = 0;
  bool displayChanged = false;
  int modeWidth = 0;
  int modeHeight = 0;
  int modeBits = 0;
  HWND fullScreenWindow = nullptr;
  // SDL video belongs to one thread.
  bool sdlTried = false;
  bool sdlOk = false;
  DWORD sdlThread = 0;
  bool dummyDriver = false;
  // No display could be opened and none was asked to be done without: no window is made.
  bool noDisplay = false;
  PresentPath forcedPresentPath = PresentPath::Automatic;  // test seam
  int quitAfterFrames = -1;
  int framesSeen = 0;
  // The play tests' script of input and frame dumps (VELMORA_TEST_INPUT), by frame.
  bool scriptRead = false;
  std::vector<ScriptStep> script;
  size_t scriptNext = 0;
  int scriptFrames = 0;
  int scriptBase = 0;  // the frame the last wait was met (0 before any)
  // A tap repeated until the next one or the script's end (period 0: none), and the frame it began.
  ScriptStep scriptEvery;
  int scriptEveryStart = 0;
  size_t scriptEveryTurn = 0;
};

// The one instance; it outlives static destructors that still destroy windows.
State& S();

using Lock = std::lock_guard<std::recursive_mutex>;

// Class names match without regard to ASCII case.
std::string Upper(LPCSTR text);
std::shared_ptr<Wnd> Find(HWND window);
// Whether the caller is the thread that owns SDL video.
bool OnSdlThread();
// Starts SDL video on the first call; answers whether the caller may use it.
bool InitSdlVideo();
void EnsureSystemClasses();

// Frame widths of a window style, and the client area in screen coordinates.
void FrameSize(DWORD style, DWORD exStyle, BOOL menu, int* left, int* top, int* right, int* bottom);
void ClientOf(const Wnd& w, int* originX, int* originY, int* width, int* height);

// Under the lock: queue a posted message for a thread, and build a message stamped now.
void PushPosted(DWORD thread, const MSG& msg);
MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Under the lock: the whole client area needs painting.
inline void InvalidateWhole(Wnd& w) {
  w.paintPending = true;
  w.updateWhole = true;
}

enum : unsigned { kPlaceMove = 1, kPlaceSize = 2, kPlaceFrame = 4, kPlaceHide = 8 };
// Under the lock, on the SDL thread: the real window takes the placement SetWindowPos left
// pending, unless full screen has taken its place meanwhile.
void TakePendingPlace(Wnd& w);
// SDL's show, restore and new frame, on the SDL thread, each waiting on the window manager for
// a moment at most where SDL would wait without end. Show and restore run inside a call into the
// display; the frame makes its own.
void ShowOnServer(SDL_Window* sdl);
void RestoreOnServer(SDL_Window* sdl);
void FrameOnServer(SDL_Window* sdl, bool framed);

// Activation as a shown top-level window gets it and loses it.
void Activate(HWND window);
void Deactivate(HWND window);

// Raw input to messages and key state; the SDL pump feeds it on the SDL thread.
void TranslateRaw(const RawEvent& e);
// Under the lock: the cursor moved to a place in the real window; answers its place in the
// picture as a mouse message's lParam.
LPARAM PlaceCursor(Wnd& w, int x, int y);
// The input method's part: composition and commits become the IME messages (Ime.cpp).
void TranslateIme(const RawEvent& e);
// Whether some attached context is open, so SDL is asked to take text from the input method.
bool TextInputWanted();
// ShowCursor's display counter, read without changing it, and the shape SetCursor last set.
int CursorDisplayCount();
HCURSOR CurrentCursor();
void PumpSdl();
// The window manager's state of the window, from the X server (or a test's); on the SDL thread.
ManagerState ManagerStateOf(const Wnd& w);
// Under the lock, when the window manager's state of a window may have changed: a full screen it
// held and no longer holds becomes the user's restore.
void FollowManager(Wnd& w);
// The play-test hook: closes the thread's window after the set number of idle pumps.
void CheckQuitHook(DWORD thread);
// The thread's first top-level window of its own: its main window, where a close goes (handles
// only grow). Null while it has none.
HWND MainWindowOf(DWORD thread);

// The desktop's own size (not a full-screen mode's).
SIZE DesktopSize();
// Tells the subscribers when the current display mode is no longer the one before.
void PublishIfDisplayChanged(const DisplayMode& before);

// Destroys a window after its owned windows, telling each one.
void DestroyOne(HWND window);

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The caption pop-up of a full-screen window (a shown, captioned window it owns), drawn over the
// top of the frames it presents. Under the lock.
std::shared_ptr<Wnd> CaptionPopupOf(const Wnd& owner);
// The pop-up's bar in the owner's client coordinates, and its minimise, restore and close
// buttons, in that order.
struct CaptionBar {
  RECT bar{};
  RECT buttons[3]{};
  std::string title;  // the window's, at the bar's left
};
CaptionBar CaptionBarOf(const Wnd& owner, const Wnd& popup);
// The system command of the button under the point, 0 for none.
UINT CaptionCommandAt(const CaptionBar& caption, POINT point);
// pixels: width x height X8R8G8B8, tightly packed.
void DrawCaptionBar(const CaptionBar& caption, uint32_t* pixels, int width, int height);

}  // namespace windowing
}  // namespace platform
