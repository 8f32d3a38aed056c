/*
 * Gives a program Win32-style windows, messages, input state and display modes on top of SDL. SDL
 * events and injected ones become raw events; translating them updates the key and cursor tables
 * and posts or sends messages, which the owning thread's message loop takes out and dispatches to
 * window procedures. All of it shares one State object, whose lock is released before a procedure
 * is called. SDL windows and renderers belong to the thread that first started SDL video, so other
 * threads change the tables and leave SDL alone. A window without an SDL window still takes
 * messages and keeps its state.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/d3d8/AdapterModes.h"
#include "platform/d3d8/D3D8Testing.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"
#include "platform/text/Cp932.h"
#include "platform/window/Present.h"
#include "platform/window/TestSeam.h"
#include "platform/window/WindowInternal.h"

namespace platform {
namespace {

// ---------------------------------------------------------------------------------------------
// State. One recursive lock guards every table; window procedures are never called under it.

struct ClassRec {
  // The name pointers inside cls are null while stored; the strings below own the text, and
  // GetClassInfoExA points its answer at them.
  WNDCLASSEXA cls{};
  std::string name;
  std::string menuName;
  // Built-in classes cannot be unregistered, and their windows get no SDL window.
  bool system = false;
};

// A message sent to another thread's window. Sender and receiver share it, so a receiver that
// answers after the sender stopped waiting still writes into a living object. result and done are
// written under the State lock.
struct SentItem {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;
};

// What one thread has waiting. A pump empties sent first, then raw, and only then looks through
// posted, because translating raw events adds to posted.
struct Queue {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentItem>> sent;
  std::deque<RawEvent> raw;
};

// One window. The table and anyone using the window share the record, so it stays readable after
// DestroyOne has taken it out of the table; its SDL pointers are null by then.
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
  // The control id: CreateWindowExA stores its menu argument here for child windows and built-in
  // classes.
  LONG_PTR id = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  // The creating thread. Its queue receives the window's messages, and messages sent from other
  // threads run there.
  DWORD thread = 0;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool fullScreen = false;
  bool devicesLost = false;  // minimised from full screen: its Direct3D devices are lost
  bool paintPending = false;
  bool erasePending = false;
  // Null for children, owned windows and built-in classes, and wherever SDL video is not usable on
  // the creating thread.
  SDL_Window* sdl = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int forcedWidth = 0;
  int forcedHeight = 0;
  std::vector<std::string> listItems;
  int listSelection = LB_ERR;
};

struct State {
  std::recursive_mutex lock;
  // Signalled when something is queued for a thread, when a sent message has been answered and
  // when a window is gone. The _any variant is needed because the lock is a recursive mutex.
  std::condition_variable_any changed;
  std::map<std::string, ClassRec> classes;  // key: upper-case name
  std::map<HWND, std::shared_ptr<Wnd>> windows;
  std::map<uint32_t, HWND> bySdlId;
  std::map<DWORD, Queue> queues;
  // Grows by 4 a window and is not wound back, so a stale handle does not come to mean a newer
  // window: 0x10010, then 0x10014.
  uintptr_t nextHandle = 0x10010;
  HWND active = nullptr;
  HWND focus = nullptr;
  // 0x80 while a key or physical mouse button is held, otherwise 0; no toggle state is kept.
  BYTE keys[256] = {};
  // Screen coordinates. The start value lies far outside any ordinary window, until the first
  // mouse event or SetCursorPos.
  POINT cursor{-32768, -32768};
  bool swapButtons = false;
  int desktopBits = 32;
  // While this is set the mode fields below describe the screen the program asked for; the real
  // desktop keeps its own mode.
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
  // -1 means the environment has not been read yet, -2 that the hook is off; zero or more is the
  // number of idle pumps to count.
  int quitAfterFrames = -1;
  int framesSeen = 0;
};

State* NewState() {
  auto* state = new State;
  // Play tests run the real program on a desktop of another depth.
  if (const char* bits = std::getenv("VELMORA_TEST_DESKTOP_BITS")) state->desktopBits = std::atoi(bits);
  return state;
}

State& S() {
  static State* state = NewState();  // outlives static destructors that still destroy windows
  return *state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Makes class names compare without regard to case. Only the bytes a to z change, whatever the
// locale, and null gives an empty string.
std::string Upper(LPCSTR text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The lock is given back on return, so callers take it again before reading fields that can
// change. The shared pointer keeps the record alive, but does not promise that the window is still
// in the table.
std::shared_ptr<Wnd> Find(HWND window) {
  State& s = S();
  Lock guard(s.lock);
  auto it = s.windows.find(window);
  return it == s.windows.end() ? nullptr : it->second;
}

// The test made before touching a window's SDL objects. It is false on every thread when SDL video
// did not start.
bool OnSdlThread() {
  State& s = S();
  return s.sdlOk && s.sdlThread == CurrentThreadId();
}

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Fills the class table the first time a class is registered, looked up or used. Built-in classes
// cannot be removed, so the table does not become empty again and this runs once. Callers hold the
// lock.
void EnsureSystemClasses() {
  State& s = S();
  if (!s.classes.empty()) return;
  static const char* const kNames[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR",
                                       "STATIC"};
  for (const char* name : kNames) {
    ClassRec rec;
    rec.name = name;
    rec.system = true;
    rec.cls.cbSize = sizeof(WNDCLASSEXA);
    rec.cls.lpfnWndProc = std::strcmp(name, "LISTBOX") == 0 ? ListBoxProc : StaticControlProc;
    // The names are already upper case, so they serve as keys without going through Upper.
    s.classes[name] = rec;
  }
}

// Starts SDL video once, on the thread that makes the first on-screen window. Later calls repeat
// the outcome: true on that thread, false on others, and false everywhere after a failure, which
// is not tried again.
bool InitSdlVideo() {
  State& s = S();
  if (s.sdlTried) return s.sdlOk && s.sdlThread == CurrentThreadId();
  s.sdlTried = true;
  // The hints come before the start because SDL looks at the signal one while starting. They leave
  // signals to the program, stop the last window's closing from raising a quit event, and let the
  // click that focuses a window also count as a click.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "velmora: no display (%s); windows run without a picture\n", SDL_GetError());
    d3d8::SyncAdapterWithDesktop();
    return false;
  }
  s.sdlOk = true;
  s.sdlThread = CurrentThreadId();
  const char* driver = SDL_GetCurrentVideoDriver();
  s.dummyDriver = driver != nullptr && std::strcmp(driver, "dummy") == 0;
  // Keys are read from key events alone, so text events would only fill SDL's queue.
  SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
  d3d8::SyncAdapterWithDesktop();
  return true;
}

// Widths of the non-client border on each side. A window with a thick frame, a caption and a menu
// gets 4 left, right and below, and 4 + 22 + 19 = 45 on top. ClientOf and AdjustWindowRectEx both
// use it, so going from client to outer size and back agrees.
void FrameSize(DWORD style, DWORD exStyle, BOOL menu, int* left, int* top, int* right, int* bottom) {
  (void)exStyle;
  int frame = 0;
  // The order matters: a resizable window with a caption matches several of these tests, and the
  // thick frame has to win. WS_CAPTION is made of two bits, so it is compared as a whole mask.
  if (style & WS_THICKFRAME)
    frame = 4;
  else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME))
    frame = 3;
  else if (style & WS_BORDER)
    frame = 1;
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  *left = frame;
  *right = frame + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  *top = frame + caption + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  *bottom = frame;
}

// Client area in client coordinates, from the outer rectangle.
void ClientOf(const Wnd& w, int* originX, int* originY, int* width, int* height) {
  // Full screen has no frame: the whole outer rectangle counts as client area, whatever the style
  // says.
  if (w.fullScreen) {
    *originX = w.rect.left;
    *originY = w.rect.top;
    *width = w.rect.right - w.rect.left;
    *height = w.rect.bottom - w.rect.top;
    return;
  }
  int l, t, r, b;
  // An outer rectangle smaller than its frame gives a client area of zero, not a negative one.
  FrameSize(w.style, w.exStyle, w.menu != nullptr, &l, &t, &r, &b);
  *originX = w.rect.left + l;
  *originY = w.rect.top + t;
  *width = std::max<LONG>(0, w.rect.right - w.rect.left - l - r);
  *height = std::max<LONG>(0, w.rect.bottom - w.rect.top - t - b);
}

// Does no locking itself, so callers hold the State lock. A thread without a queue gets one here,
// so a message posted before its first pump is kept.
void PushPosted(DWORD thread, const MSG& msg) {
  State& s = S();
  s.queues[thread].posted.push_back(msg);
  s.changed.notify_all();
}

// Stamps the message with the time and the cursor place of this moment; mouse events therefore
// move the cursor before they build their message.
MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = timeGetTime();
  m.pt = S().cursor;
  return m;
}

// Activation as a shown top-level window gets it.
void Activate(HWND window) {
  HWND previous;
  {
    State& s = S();
    Lock guard(s.lock);
    // Asking again for the active window sends nothing, so the focus event SDL reports after a
    // ShowWindow does not repeat the messages.
    if (s.active == window) return;
    previous = s.active;
    // Set before any message goes out, so a procedure that asks for the active window while
    // handling one already sees the new one.
    s.active = window;
    s.focus = window;
  }
  // The application as a whole is activated only when none of its windows was active.
  if (previous != nullptr && IsWindow(previous))
    SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  // The old window hears first, then the application message if there was no old window, then the
  // new one. A null window only clears the state and tells the old one.
  if (window != nullptr) {
    if (previous == nullptr) SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  }
}

// Does nothing unless this window is still the active one, so a late loss of focus for a window
// already replaced by another cannot clear the newer state.
void Deactivate(HWND window) {
  {
    State& s = S();
    Lock guard(s.lock);
    if (s.active != window) return;
    s.active = nullptr;
    s.focus = nullptr;
  }
  SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
}

// ---------------------------------------------------------------------------------------------
// Input translation: SDL events and injected events become the same raw events, then messages.

int ScancodeToVk(SDL_Scancode sc) {
  // Works from the key's physical place, not from what the user's layout prints on it. SDL numbers
  // A to Z and 1 to 9 in order and puts 0 after 9, hence its own case; letter and digit key codes
  // equal their ASCII values, so SDL_SCANCODE_C gives 'A' + 2 = 'C'.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    // PumpSdl drops a key that answers 0.
    default: return 0;
  }
}

// The generic shift, control and alt keys follow their left and right keys.
void UpdateGenericKeys(BYTE* keys) {
  // Releasing left shift while right shift is held leaves VK_SHIFT at 0x80. The generic entries
  // are worked out anew on each key event from the sided keys alone.
  keys[VK_SHIFT] = (keys[VK_LSHIFT] | keys[VK_RSHIFT]) & 0x80;
  keys[VK_CONTROL] = (keys[VK_LCONTROL] | keys[VK_RCONTROL]) & 0x80;
  keys[VK_MENU] = (keys[VK_LMENU] | keys[VK_RMENU]) & 0x80;
}

// The key table holds physical buttons, the flags logical ones: with the buttons swapped, a held
// physical right button reports MK_LBUTTON. Reads shared state, so the caller holds the lock.
WPARAM MouseKeyFlags() {
  const BYTE* k = S().keys;
  WPARAM flags = 0;
  bool swap = S().swapButtons;
  if (k[swap ? VK_RBUTTON : VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (k[swap ? VK_LBUTTON : VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

// Moves the cursor to a real-window position; answers the picture position as lParam.
LPARAM PlaceCursor(Wnd& w, int x, int y) {
  int realW = 0, realH = 0;
  GetRealWindowSize(w.handle, &realW, &realH);
  int ox, oy, cw, ch;
  ClientOf(w, &ox, &oy, &cw, &ch);
  // MapWindowToPicture leaves its outputs alone when it fails, so these start as the plain window
  // position.
  int px = x, py = y;
  // In a 1600 x 900 window the picture is 1200 x 900, starting at x 200; the point 800, 450
  // becomes 400, 300 in the picture. With an 800 x 600 client area that is the client position
  // too.
  MapWindowToPicture(realW, realH, x, y, &px, &py);
  // The picture is 800x600; a client area of another size is scaled to it the same way.
  if (cw > 0 && ch > 0 && (cw != kPictureWidth || ch != kPictureHeight)) {
    px = px * cw / kPictureWidth;
    py = py * ch / kPictureHeight;
  }
  S().cursor = POINT{ox + px, oy + py};
  // Passing through SHORT keeps positions left of or above the picture: -5 is packed as 0xFFFB and
  // reads back as -5 when the word is taken as signed.
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(px)), static_cast<WORD>(static_cast<SHORT>(py)));
}

void CheckQuitHook(DWORD thread);

// Turns one raw event into its effect. Keys, moves, buttons and the wheel are posted and reach the
// program in queue order; close, size and focus events call the window procedure at once. An event
// for a window that no longer exists is dropped.
void TranslateRaw(const RawEvent& e) {
  State& s = S();
  std::shared_ptr<Wnd> w = Find(e.window);
  if (!w) return;
  switch (e.kind) {
    case RawEvent::kKey: {
      // The key indexes a table of 256 entries, and 0 is not a key.
      if (e.key <= 0 || e.key > 255) return;
      bool wasDown;
      {
        Lock guard(s.lock);
        // Read before the table is changed: this is what tells a repeat from a first press.
        wasDown = (s.keys[e.key] & 0x80) != 0;
        s.keys[e.key] = e.down ? 0x80 : 0;
        UpdateGenericKeys(s.keys);
      }
      int vk = e.key;
      // The table above keeps left and right apart, but the message carries the generic key.
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
      if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
      // Repeat count 1 in the low bits, bit 30 for a key that was already down, bit 31 for a
      // release. A first press gives 1, a repeat 0x40000001 and a release 0xC0000001.
      LPARAM lParam = 1;
      if (wasDown) lParam |= 1 << 30;
      if (!e.down) lParam |= static_cast<LPARAM>(3u << 30);
      Lock guard(s.lock);
      // Keys go to the focused window, or to the window of the event when nothing valid has the
      // focus. Either way the message enters the queue of the event window's thread.
      HWND target = s.focus != nullptr && IsWindow(s.focus) ? s.focus : e.window;
      PushPosted(w->thread, MakeMsg(target, e.down ? WM_KEYDOWN : WM_KEYUP, vk, lParam));
      break;
    }
    case RawEvent::kMove: {
      Lock guard(s.lock);
      LPARAM pos = PlaceCursor(*w, e.x, e.y);
      PushPosted(w->thread, MakeMsg(e.window, WM_MOUSEMOVE, MouseKeyFlags(), pos));
      break;
    }
    case RawEvent::kLeave: {
      Lock guard(s.lock);
      int ox, oy, cw, ch;
      ClientOf(*w, &ox, &oy, &cw, &ch);
      // One pixel outside the client area's top left corner, so a program that polls the cursor
      // sees it off the window. No message is posted.
      s.cursor = POINT{ox - 1, oy - 1};
      break;
    }
    case RawEvent::kButton: {
      Lock guard(s.lock);
      LPARAM pos = PlaceCursor(*w, e.x, e.y);
      static const int kVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
      // 0 is left, 1 right, 2 middle; other numbers are pulled into that range before they index
      // the tables.
      int physical = std::clamp(e.button, 0, 2);
      // Changed before the flags are collected, so a press includes its own button in wParam and a
      // release no longer does.
      s.keys[kVk[physical]] = e.down ? 0x80 : 0;
      int logical = physical;
      // With swapped buttons physical left (0) becomes logical right (1) and the other way round.
      // Middle stays as it is.
      if (s.swapButtons && physical < 2) logical = 1 - physical;
      static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
      static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
      PushPosted(w->thread, MakeMsg(e.window, e.down ? kDown[logical] : kUp[logical], MouseKeyFlags(), pos));
      break;
    }
    case RawEvent::kWheel: {
      Lock guard(s.lock);
      // The distance goes in the high word as a signed 16-bit number: one notch back is -120,
      // packed as 0xFF88.
      int delta = e.wheel * WHEEL_DELTA;
      WPARAM wParam = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16);
      // Unlike the other mouse messages, the wheel message carries screen coordinates.
      LPARAM screen = MAKELONG(static_cast<WORD>(static_cast<SHORT>(s.cursor.x)),
                               static_cast<WORD>(static_cast<SHORT>(s.cursor.y)));
      PushPosted(w->thread, MakeMsg(e.window, WM_MOUSEWHEEL, wParam, screen));
      break;
    }
    case RawEvent::kClose:
      // Goes through WM_SYSCOMMAND so that the program can step in at either stage: DefWindowProcA
      // turns this into WM_CLOSE, and WM_CLOSE into destruction.
      SendMessageA(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case RawEvent::kMinimize: {
      bool already;
      {
        Lock guard(s.lock);
        // Handling the command normally minimises the SDL window, and SDL then reports a minimise
        // again. The flag set here makes that second report send nothing.
        already = w->minimized;
        w->minimized = true;
        w->maximized = false;
      }
      if (!already) SendMessageA(e.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    }
    case RawEvent::kMaximize: {
      bool ignore;
      {
        Lock guard(s.lock);
        // A full-screen window is already as large as it gets, so a maximise reported for it is
        // ignored.
        ignore = w->maximized || w->fullScreen;
        if (!ignore) {
          w->maximized = true;
          w->minimized = false;
        }
      }
      if (!ignore) SendMessageA(e.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    }
    case RawEvent::kRestore: {
      bool send;
      {
        Lock guard(s.lock);
        // Our own full-screen switches make SDL report restores; only a window the user
        // minimised or maximised is restored by the user.
        send = w->minimized || (w->maximized && !w->fullScreen);
      }
      // Sent while the flags are still set, because ShowWindow uses them to decide whether the SDL
      // window needs restoring.
      if (send) SendMessageA(e.window, WM_SYSCOMMAND, SC_RESTORE, 0);
      {
        Lock guard(s.lock);
        // Still set when the program handled the command without calling ShowWindow; cleared here
        // so that the state follows the real window.
        if (w->minimized || (w->maximized && !w->fullScreen)) {
          w->minimized = false;
          w->maximized = false;
        }
      }
      break;
    }
    case RawEvent::kFocus:
      if (e.down)
        Activate(e.window);
      else
        Deactivate(e.window);
      break;
    case RawEvent::kExpose: {
      Lock guard(s.lock);
      // Only marks the window. TakeMessage makes the WM_PAINT once nothing else is waiting, so a
      // burst of these ends in one repaint.
      w->paintPending = true;
      w->erasePending = true;
      break;
    }
  }
}

// Moves SDL's events over and translates each at once, so they take effect before the injected
// ones that ProcessRaw handles next. On other threads it does nothing.
void PumpSdl() {
  State& s = S();
  if (!OnSdlThread()) return;
  SDL_PumpEvents();
  SDL_Event ev;
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    RawEvent r{};
    uint32_t windowId = 0;
    switch (ev.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        r.kind = RawEvent::kKey;
        r.key = ScancodeToVk(ev.key.keysym.scancode);
        r.down = ev.type == SDL_KEYDOWN;
        windowId = ev.key.windowID;
        if (r.key == 0) continue;
        break;
      case SDL_MOUSEMOTION:
        r.kind = RawEvent::kMove;
        r.x = ev.motion.x;
        r.y = ev.motion.y;
        windowId = ev.motion.windowID;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        r.kind = RawEvent::kButton;
        r.down = ev.type == SDL_MOUSEBUTTONDOWN;
        r.x = ev.button.x;
        r.y = ev.button.y;
        // SDL counts left, middle, right as 1, 2, 3; here they become 0, 2, 1. Extra buttons have
        // higher numbers and are dropped by the next line.
        r.button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        if (ev.button.button > SDL_BUTTON_RIGHT) continue;
        windowId = ev.button.windowID;
        break;
      case SDL_MOUSEWHEEL:
        r.kind = RawEvent::kWheel;
        // SDL marks a reversed wheel direction instead of correcting it, so the sign is turned
        // back here.
        r.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        windowId = ev.wheel.windowID;
        if (r.wheel == 0) continue;
        break;
      case SDL_WINDOWEVENT:
        windowId = ev.window.windowID;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE: r.kind = RawEvent::kClose; break;
          case SDL_WINDOWEVENT_MINIMIZED: r.kind = RawEvent::kMinimize; break;
          case SDL_WINDOWEVENT_MAXIMIZED: r.kind = RawEvent::kMaximize; break;
          case SDL_WINDOWEVENT_RESTORED: r.kind = RawEvent::kRestore; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: r.kind = RawEvent::kFocus; r.down = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: r.kind = RawEvent::kFocus; r.down = false; break;
          case SDL_WINDOWEVENT_LEAVE: r.kind = RawEvent::kLeave; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: r.kind = RawEvent::kExpose; break;
          default: continue;
        }
        break;
      default:
        continue;
    }
    {
      Lock guard(s.lock);
      // DestroyOne removes the id, so events SDL still holds for a destroyed window end here.
      auto it = s.bySdlId.find(windowId);
      if (it == s.bySdlId.end()) continue;
      r.window = it->second;
    }
    TranslateRaw(r);
  }
}

// Takes one event at a time and lets go of the lock before translating it, since translation may
// run a window procedure. Events added meanwhile are handled in the same loop.
void ProcessRaw(DWORD thread) {
  State& s = S();
  for (;;) {
    RawEvent e;
    {
      Lock guard(s.lock);
      auto& raw = s.queues[thread].raw;
      if (raw.empty()) return;
      e = raw.front();
      raw.pop_front();
    }
    TranslateRaw(e);
  }
}

// Runs what other threads sent to this thread's windows. SendMessageA is now on the owning thread
// and calls the procedure directly. A window gone in the meantime answers 0 and the item is still
// marked done, so its sender wakes.
void ProcessSent(DWORD thread) {
  State& s = S();
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      Lock guard(s.lock);
      auto& sent = s.queues[thread].sent;
      if (sent.empty()) return;
      item = sent.front();
      sent.pop_front();
    }
    LRESULT result = SendMessageA(item->msg.hwnd, item->msg.message, item->msg.wParam, item->msg.lParam);
    Lock guard(s.lock);
    item->result = result;
    item->done = true;
    s.changed.notify_all();
  }
}

bool Matches(const MSG& m, HWND window, UINT low, UINT high) {
  // Thread messages have a null window, so they match only when no window is asked for.
  if (window != nullptr && m.hwnd != window) return false;
  // Both limits at zero means any message.
  if (low == 0 && high == 0) return true;
  return m.message >= low && m.message <= high;
}

// One pass over what the thread has to deliver: sent messages, input, then the posted queue
// and last a pending paint. Answers whether a message was found.
bool TakeMessage(LPMSG out, HWND window, UINT low, UINT high, bool remove) {
  State& s = S();
  DWORD thread = CurrentThreadId();
  // These steps can call window procedures, so they run before the lock is taken. They come before
  // the search because they fill the posted queue it looks through.
  ProcessSent(thread);
  PumpSdl();
  ProcessRaw(thread);
  Lock guard(s.lock);
  auto& posted = s.queues[thread].posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!Matches(*it, window, low, high)) continue;
    *out = *it;
    // A peek that does not remove leaves the message where it is, and the next call finds the same
    // one.
    if (remove) posted.erase(it);
    return true;
  }
  // A paint message is not queued but made up here from the flag, and only for a call without a
  // message range. Several invalidations before this point become one WM_PAINT.
  if (low == 0 && high == 0) {
    for (auto& [handle, w] : s.windows) {
      if (w->thread != thread || !w->paintPending) continue;
      if (window != nullptr && handle != window) continue;
      *out = MakeMsg(handle, WM_PAINT, 0, 0);
      if (remove) w->paintPending = false;
      return true;
    }
  }
  return false;
}

// Lets a test end the real program by itself. Message calls reach it when a pass found nothing, so
// a "frame" is one idle pump.
void CheckQuitHook(DWORD thread) {
  State& s = S();
  HWND target = nullptr;
  {
    Lock guard(s.lock);
    if (s.quitAfterFrames == -1) {
      const char* env = std::getenv("VELMORA_TEST_QUIT_AFTER_FRAMES");
      s.quitAfterFrames = env != nullptr ? std::max(0, std::atoi(env)) : -2;
    }
    if (s.quitAfterFrames < 0) return;
    for (auto& [handle, w] : s.windows)
      if (w->thread == thread && w->sdl != nullptr) {
        target = handle;
        break;
      }
    // Pumps before the thread has an on-screen window are not counted.
    if (target == nullptr) return;
    // Equality makes it fire once: with 3 in the environment, the first two idle pumps do nothing,
    // the third queues a close and later ones pass by.
    if (++s.framesSeen != s.quitAfterFrames) return;
    RawEvent e{};
    e.kind = RawEvent::kClose;
    e.window = target;
    // Queued, not translated here, because translating would call the window procedure under the
    // lock. The next pass picks it up.
    s.queues[thread].raw.push_back(e);
  }
}

void DestroyOne(HWND window);

}  // namespace

// ---------------------------------------------------------------------------------------------

DWORD CurrentThreadId() { return GetCurrentThreadId(); }

// While the program has a mode set, its depth hides the desktop's.
int GetDesktopBitsPerPixel() {
  State& s = S();
  Lock guard(s.lock);
  return s.displayChanged ? s.modeBits : s.desktopBits;
}

int GetDesktopRefreshRate() {
  State& s = S();
  SDL_DisplayMode mode;
  // SDL reports a rate of 0 when it does not know; 60 then stands in. ChangeDisplaySettingsA
  // compares requests with this answer.
  if (s.sdlOk && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

bool MapWindowToPicture(int realWidth, int realHeight, int x, int y, int* px, int* py) {
  // On failure the outputs are left as they were.
  if (realWidth <= 0 || realHeight <= 0) return false;
  RECT r = PictureRectInWindow(realWidth, realHeight);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  *px = static_cast<int>((static_cast<int64_t>(x - r.left) * kPictureWidth) / w);
  *py = static_cast<int>((static_cast<int64_t>(y - r.top) * kPictureHeight) / h);
  // Integer division rounds towards zero, which would put points just outside onto column 0. With
  // a picture 1200 wide starting at 200, x 199 would give 0; this gives -1 instead, and x 0 gives
  // -1 - 132 = -133.
  if (x < r.left) *px = -1 - static_cast<int>((static_cast<int64_t>(r.left - x - 1) * kPictureWidth) / w);
  if (y < r.top) *py = -1 - static_cast<int>((static_cast<int64_t>(r.top - y - 1) * kPictureHeight) / h);
  return true;
}

// Compares the two shapes by cross-multiplying in 64 bits, which avoids both fractions and
// overflow. 1600 x 900 is too wide: the width becomes 1200, with bars of 200 at each side. 1280 x
// 1024 is too tall: the height becomes 960, with bars of 32 above and below.
RECT PictureRectInWindow(int realWidth, int realHeight) {
  RECT r{0, 0, 0, 0};
  if (realWidth <= 0 || realHeight <= 0) return r;
  // Largest 4:3 rectangle that fits, centred.
  int w = realWidth, h = realHeight;
  if (static_cast<int64_t>(w) * kPictureHeight > static_cast<int64_t>(h) * kPictureWidth)
    w = static_cast<int>(static_cast<int64_t>(h) * kPictureWidth / kPictureHeight);
  else
    h = static_cast<int>(static_cast<int64_t>(w) * kPictureHeight / kPictureWidth);
  r.left = (realWidth - w) / 2;
  r.top = (realHeight - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

void* GetSdlWindow(HWND window) {
  auto w = Find(window);
  return w ? w->sdl : nullptr;
}

// The first source that applies wins: a size forced by a test, the SDL window's own size on its
// thread, then the client area worked out from the rectangle.
bool GetRealWindowSize(HWND window, int* width, int* height) {
  auto w = Find(window);
  if (!w) return false;
  State& s = S();
  Lock guard(s.lock);
  if (w->forcedWidth > 0 && w->forcedHeight > 0) {
    *width = w->forcedWidth;
    *height = w->forcedHeight;
    return true;
  }
  if (w->sdl != nullptr && OnSdlThread()) {
    SDL_GetWindowSize(w->sdl, width, height);
    // A size of zero from SDL is not used; the client area below answers instead.
    if (*width > 0 && *height > 0) return true;
  }
  int ox, oy;
  ClientOf(*w, &ox, &oy, width, height);
  return true;
}

// The event waits in the queue of the window's thread and takes effect at that thread's next pump,
// also when the caller is that thread. The signal ends a wait in GetMessageA early.
void PostRawEvent(const RawEvent& event) {
  auto w = Find(event.window);
  if (!w) return;
  State& s = S();
  Lock guard(s.lock);
  s.queues[w->thread].raw.push_back(event);
  s.changed.notify_all();
}

// False means the window is unknown; true does not promise that something was drawn. Null pixels
// show the texture of the last call again, or black when there is none.
bool ShowPicture(HWND window, const void* pixels, int width, int height, int pitch) {
  auto w = Find(window);
  if (!w) return false;
  if (w->sdl == nullptr || !OnSdlThread()) return true;
  State& s = S();
  Lock guard(s.lock);
  if (s.dummyDriver) return true;
  // Made with the first picture and kept for later ones. If it cannot be made, each later call
  // tries again.
  if (w->renderer == nullptr) {
    w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
    if (w->renderer == nullptr) return true;
  }
  if (pixels != nullptr && width > 0 && height > 0) {
    int tw = 0, th = 0;
    if (w->texture != nullptr) SDL_QueryTexture(w->texture, nullptr, nullptr, &tw, &th);
    // The texture is reused while frames keep their size; a change from 640 x 480 to 800 x 600
    // replaces it. The quality hint has to be set first because SDL reads it when a texture is
    // created.
    if (w->texture == nullptr || tw != width || th != height) {
      if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
      // X8R8G8B8: the top byte is not alpha, so the format that ignores it.
      w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (w->texture != nullptr) SDL_UpdateTexture(w->texture, nullptr, pixels, pitch);
  }
  int rw = 0, rh = 0;
  // The renderer's size in pixels, which can differ from the window's size. Clearing to black
  // first gives the bars around the picture.
  SDL_GetRendererOutputSize(w->renderer, &rw, &rh);
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  if (w->texture != nullptr) {
    RECT r = PictureRectInWindow(rw, rh);
    SDL_Rect dst{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
  }
  SDL_RenderPresent(w->renderer);
  return true;
}

namespace {

// A list box reduced to its items and its selection, both kept in the window record. Messages it
// does not know get the default treatment.
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(window);
  if (!w) return LB_ERR;
  State& s = S();
  switch (message) {
    case LB_ADDSTRING: {
      Lock guard(s.lock);
      const char* text = reinterpret_cast<const char*>(lParam);
      w->listItems.emplace_back(text != nullptr ? text : "");
      // Items are added at the end and not sorted, so the answer is the new item's index.
      return static_cast<LRESULT>(w->listItems.size() - 1);
    }
    case LB_GETCOUNT: {
      Lock guard(s.lock);
      return static_cast<LRESULT>(w->listItems.size());
    }
    case LB_SETCURSEL: {
      Lock guard(s.lock);
      auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
      // Index -1, the usual way to clear the selection, also comes through here, so LB_ERR is its
      // normal answer.
      if (index < 0 || index >= static_cast<int>(w->listItems.size())) {
        w->listSelection = LB_ERR;
        return LB_ERR;
      }
      w->listSelection = index;
      return index;
    }
    case LB_GETCURSEL: {
      Lock guard(s.lock);
      return w->listSelection;
    }
    case LB_RESETCONTENT: {
      Lock guard(s.lock);
      w->listItems.clear();
      w->listSelection = LB_ERR;
      return LB_OKAY;
    }
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      Lock guard(s.lock);
      // wParam is unsigned, so a negative index arrives as a huge number and is refused too.
      if (wParam >= w->listItems.size()) return LB_ERR;
      const std::string& item = w->listItems[wParam];
      if (message == LB_GETTEXT && lParam != 0)
        std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
      // The length leaves out the closing zero that LB_GETTEXT writes, so the caller's buffer
      // needs one byte more than LB_GETTEXTLEN answers.
      return static_cast<LRESULT>(item.size());
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Takes a window down in steps: WM_DESTROY, then the same for its children, then WM_NCDESTROY, and
// last the SDL objects and the table entry. The window stays in the table through its messages, so
// its procedure can still ask about it.
void DestroyOne(HWND window) {
  State& s = S();
  std::shared_ptr<Wnd> w = Find(window);
  if (!w) return;
  // Owned windows go with their owner, after it has heard of its own destruction.
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Collected first and destroyed after the lock is released: each destruction changes the table
  // being walked and calls window procedures.
  std::vector<HWND> children;
  {
    Lock guard(s.lock);
    for (auto& [handle, other] : s.windows)
      if (other->parent == window) children.push_back(handle);
  }
  for (HWND child : children) DestroyOne(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  bool wasActive = false;
  {
    Lock guard(s.lock);
    if (w->fullScreen && s.fullScreenWindow == window) s.fullScreenWindow = nullptr;
    if (w->sdl != nullptr && OnSdlThread()) {
      // The id has to be read while the SDL window exists. Texture, renderer and window then go in
      // that order, each before the thing it was made from.
      s.bySdlId.erase(SDL_GetWindowID(w->sdl));
      if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
      if (w->renderer != nullptr) SDL_DestroyRenderer(w->renderer);
      SDL_DestroyWindow(w->sdl);
    }
    w->sdl = nullptr;
    w->renderer = nullptr;
    w->texture = nullptr;
    // From here on IsWindow answers FALSE. Active and focus are cleared along with it so they do
    // not name a dead window, and the signal lets a thread waiting in SendMessageA for this window
    // give up.
    s.windows.erase(window);
    wasActive = s.active == window;
    if (wasActive) s.active = nullptr;
    if (s.focus == window) s.focus = nullptr;
    s.changed.notify_all();
  }
  (void)wasActive;
}

}  // namespace
}  // namespace platform

using namespace platform;

// ---------------------------------------------------------------------------------------------
// Classes and windows.

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // The size field shows that the caller filled in this version of the structure; without a
  // procedure no window of the class could answer.
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = S();
  Lock guard(s.lock);
  EnsureSystemClasses();
  std::string key = Upper(windowClass->lpszClassName);
  if (s.classes.count(key) != 0) {
    SetLastError(1410);  // class already exists
    return 0;
  }
  ClassRec rec;
  rec.cls = *windowClass;
  rec.name = windowClass->lpszClassName;
  // A menu name can be a small number disguised as a pointer, which must not be read as text.
  if (windowClass->lpszMenuName != nullptr && !IS_INTRESOURCE(windowClass->lpszMenuName))
    rec.menuName = windowClass->lpszMenuName;
  // The caller's strings may not outlive this call, so the stored copy lets go of them.
  rec.cls.lpszClassName = nullptr;
  rec.cls.lpszMenuName = nullptr;
  s.classes[key] = rec;
  // Classes are found by name here, so the number mainly has to be non-zero. With the seven
  // built-in classes in place, the first registration answers 0xC008.
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, LPWNDCLASSEXA out) {
  State& s = S();
  Lock guard(s.lock);
  EnsureSystemClasses();
  auto it = s.classes.find(Upper(className));
  if (it == s.classes.end() || out == nullptr) {
    SetLastError(1411);  // class does not exist
    return FALSE;
  }
  *out = it->second.cls;
  // These point into the stored record and hold only as long as the class stays registered.
  out->lpszClassName = it->second.name.c_str();
  out->lpszMenuName = it->second.menuName.empty() ? nullptr : it->second.menuName.c_str();
  return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  State& s = S();
  Lock guard(s.lock);
  auto it = s.classes.find(Upper(className));
  if (it == s.classes.end() || it->second.system) return FALSE;
  // A class stays while any window of it exists.
  for (auto& [handle, w] : s.windows)
    if (Upper(w->className.c_str()) == it->first) return FALSE;
  s.classes.erase(it);
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID) {
  State& s = S();
  auto w = std::make_shared<Wnd>();
  {
    Lock guard(s.lock);
    EnsureSystemClasses();
    auto it = s.classes.find(Upper(className));
    if (it == s.classes.end()) {
      SetLastError(1407);  // cannot find window class
      return nullptr;
    }
    if (parent != nullptr && s.windows.count(parent) == 0) {
      SetLastError(1400);  // invalid window handle
      return nullptr;
    }
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w->className = it->second.name;
    w->systemClass = it->second.system;
    w->proc = it->second.cls.lpfnWndProc;
    w->instance = instance;
    // Visibility lives in its own flag, which ShowWindow sets. GetWindowLongPtrA puts the style
    // bit back into its answer.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->title = title != nullptr ? title : "";
    w->parent = parent;
    if (w->systemClass || (style & WS_CHILD)) w->id = reinterpret_cast<LONG_PTR>(menu);
    w->thread = CurrentThreadId();
    // Only a top-level window of one of the program's own classes becomes a real window; the rest
    // exist in the tables alone.
    bool onScreen = !w->systemClass && parent == nullptr && !(style & WS_CHILD);
    if (onScreen && InitSdlVideo()) {
      int ox, oy, cw, ch;
      // The SDL window covers only the client area, since the window manager draws the frame. A
      // window at 100, 100 with a thick frame and caption puts its client area at 104, 126.
      ClientOf(*w, &ox, &oy, &cw, &ch);
      Uint32 flags = SDL_WINDOW_HIDDEN;
      if (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) flags |= SDL_WINDOW_RESIZABLE;
      if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
      // Created hidden until ShowWindow, and at least 1 x 1. If SDL fails, the window still
      // exists, without a picture.
      w->sdl = SDL_CreateWindow(Cp932ToUtf8(w->title).c_str(), ox, oy, std::max(1, cw), std::max(1, ch), flags);
      if (w->sdl != nullptr) {
        SDL_SetWindowMinimumSize(w->sdl, 160, 120);
        s.bySdlId[SDL_GetWindowID(w->sdl)] = w->handle;
      }
    }
    // In the table before WM_CREATE, because SendMessageA looks the window up there.
    s.windows[w->handle] = w;
  }
  SendMessageA(w->handle, WM_CREATE, 0, 0);
  // The WM_CREATE handler may have destroyed the window; its handle is then no use to the caller.
  if (!IsWindow(w->handle)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(w->handle, SW_SHOW);
  return w->handle;
}

BOOL DestroyWindow(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(1400);
    return FALSE;
  }
  DestroyOne(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

BOOL IsWindowVisible(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  return w->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  return w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  return w->maximized ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  auto w = Find(window);
  return w ? w->parent : nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return 0;
  }
  Lock guard(S().lock);
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_ID: return w->id;
    // The state bits are put together from the flags, so they are right even though the stored
    // style leaves them out.
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                                 (w->minimized ? WS_MINIMIZE : 0) | (w->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return 0;
  }
  State& s = S();
  Lock guard(s.lock);
  LONG_PTR previous = 0;
  // 0 can be a valid previous value, so a caller tells success from failure by the last error.
  SetLastError(0);
  switch (index) {
    case GWL_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(w->proc);
      // A null procedure is ignored and the old one stays.
      if (value != 0) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_ID:
      previous = w->id;
      w->id = value;
      break;
    case GWL_STYLE: {
      // Calls back in while the lock is held, which works because the lock is recursive.
      previous = GetWindowLongPtrA(window, GWL_STYLE);
      // State bits in value are dropped: showing, minimising and maximising go through ShowWindow.
      // The real border follows at the next SetWindowPos with SWP_FRAMECHANGED.
      w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      break;
    }
    case GWL_EXSTYLE:
      previous = static_cast<LONG_PTR>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      previous = w->userData;
      w->userData = value;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return previous;
}

LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }

LONG SetWindowLongA(HWND window, int index, LONG value) {
  // Styles are bit sets, so they are widened without their sign: WS_POPUP must stay 0x80000000 and
  // not fill the upper half with ones. Other values, such as an id of -1, keep their sign.
  LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                            : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtrA(window, index, v));
}

// The reverse of ClientOf: a client area of 0, 0, 800, 600 with thick frame, caption and menu
// becomes -4, -45, 804, 604.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  int l, t, r, b;
  FrameSize(style, exStyle, menu, &l, &t, &r, &b);
  rect->left -= l;
  rect->top -= t;
  rect->right += r;
  rect->bottom += b;
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return FALSE;
  }
  State& s = S();
  {
    Lock guard(s.lock);
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      // A move keeps the size. Resizing comes after it, so it starts from the new corner.
      LONG ww = r.right - r.left, hh = r.bottom - r.top;
      r = RECT{x, y, x + ww, y + hh};
    }
    if (!(flags & SWP_NOSIZE)) {
      r.right = r.left + std::max(0, width);
      r.bottom = r.top + std::max(0, height);
    }
    w->rect = r;
    // In full screen only the recorded rectangle changes; ChangeDisplaySettingsA sizes the real
    // window from it on the way back to the desktop.
    if (w->sdl != nullptr && OnSdlThread() && !w->fullScreen) {
      if (flags & SWP_FRAMECHANGED)
        SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
      int ox, oy, cw, ch;
      ClientOf(*w, &ox, &oy, &cw, &ch);
      // A maximised window keeps the size and place the window manager gave it.
      if (!w->maximized && !(flags & SWP_NOSIZE)) SDL_SetWindowSize(w->sdl, std::max(1, cw), std::max(1, ch));
      if (!w->maximized && !(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->sdl, ox, oy);
    }
  }
  // After the lock is released, since ShowWindow sends messages.
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

// Works in two stages: under the lock it changes the flags and the SDL window and notes what has
// to follow; after it, the device notices and activation messages go out. Answers whether the
// window was visible before.
BOOL ShowWindow(HWND window, int command) {
  auto w = Find(window);
  if (!w) return FALSE;
  State& s = S();
  bool wasVisible;
  bool activate = false, deactivate = false;
  bool loseDevices = false, regainDevices = false;
  {
    Lock guard(s.lock);
    wasVisible = w->visible;
    bool topLevel = w->parent == nullptr && !(w->style & WS_CHILD);
    SDL_Window* sdl = OnSdlThread() ? w->sdl : nullptr;
    switch (command) {
      case SW_HIDE:
        w->visible = false;
        if (sdl) SDL_HideWindow(sdl);
        deactivate = true;
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        // Noted once for each loss: minimising a window whose devices are already lost does not
        // report it again.
        loseDevices = w->fullScreen && !w->devicesLost;
        if (loseDevices) w->devicesLost = true;
        w->visible = true;
        w->minimized = true;
        w->maximized = false;
        if (sdl) {
          SDL_ShowWindow(sdl);
          SDL_MinimizeWindow(sdl);
        }
        // SW_SHOWMINIMIZED leaves the activation as it is; the other two take it away.
        deactivate = command != SW_SHOWMINIMIZED;
        break;
      case SW_MAXIMIZE:
        w->visible = true;
        w->minimized = false;
        w->maximized = true;
        if (sdl) {
          SDL_ShowWindow(sdl);
          if (!w->fullScreen) SDL_MaximizeWindow(sdl);
        }
        activate = topLevel;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w->visible = true;
        // Asks about the flags before they are cleared below; a window in its normal state needs
        // no restoring.
        if (sdl && (w->minimized || w->maximized)) SDL_RestoreWindow(sdl);
        w->minimized = false;
        w->maximized = false;
        if (sdl) SDL_ShowWindow(sdl);
        activate = topLevel;
        break;
      case SW_SHOWNOACTIVATE:
      case SW_SHOWNA:
        w->visible = true;
        if (sdl) SDL_ShowWindow(sdl);
        break;
      default:  // SW_SHOW, SW_SHOWDEFAULT
        w->visible = true;
        if (sdl) SDL_ShowWindow(sdl);
        activate = topLevel;
        break;
    }
    // A window that has just appeared needs its background and content drawn, whichever command
    // showed it.
    if (w->visible && !wasVisible) {
      w->paintPending = true;
      w->erasePending = true;
    }
    // Only the user's way back (restore or maximise) ends the loss; leaving full screen shows
    // the window normally for a moment on its way back to the task bar.
    if (w->devicesLost && (command == SW_RESTORE || command == SW_MAXIMIZE)) {
      w->devicesLost = false;
      regainDevices = true;
    }
  }
  // A full-screen window that is minimised loses its Direct3D devices until it comes back.
  if (loseDevices) platform::d3d8::NotifyWindowMinimized(window, true);
  if (regainDevices) platform::d3d8::NotifyWindowMinimized(window, false);
  if (activate) Activate(window);
  if (deactivate) Deactivate(window);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  bool paint;
  {
    Lock guard(S().lock);
    // Only the owning thread paints here; for other threads the flag stays, and the owner's
    // message loop sees to it.
    paint = w->paintPending && w->thread == CurrentThreadId();
    // Cleared before the message, so an InvalidateRect made while painting asks for another paint
    // and is not lost.
    if (paint) w->paintPending = false;
  }
  if (paint) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

// The rectangle is ignored and the whole window counts as invalid. A request to erase stays until
// a WM_PAINT is dispatched, even if later calls pass FALSE.
BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  w->paintPending = true;
  if (erase) w->erasePending = true;
  return TRUE;
}

BOOL BringWindowToTop(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  {
    Lock guard(S().lock);
    if (w->sdl != nullptr && OnSdlThread() && w->visible && !w->minimized) SDL_RaiseWindow(w->sdl);
  }
  // Outside the lock, because activation sends messages. Child, hidden and minimised windows are
  // not activated.
  if (w->visible && w->parent == nullptr && !w->minimized) Activate(window);
  return TRUE;
}

BOOL SetForegroundWindow(HWND window) { return BringWindowToTop(window); }

HWND GetActiveWindow() {
  State& s = S();
  Lock guard(s.lock);
  return s.active;
}

HWND SetActiveWindow(HWND window) {
  HWND previous = GetActiveWindow();
  if (IsWindow(window)) Activate(window);
  return previous;
}

HWND GetFocus() {
  State& s = S();
  Lock guard(s.lock);
  return s.focus;
}

// Decides where key messages go. It changes only the table: no message is sent and the active
// window stays the same.
HWND SetFocus(HWND window) {
  State& s = S();
  Lock guard(s.lock);
  if (window != nullptr && s.windows.count(window) == 0) return nullptr;
  HWND previous = s.focus;
  s.focus = window;
  // A window that takes the focus answers with the previous one; null means none had it.
  return previous != nullptr ? previous : window;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  w->title = text != nullptr ? text : "";
  if (w->sdl != nullptr && OnSdlThread()) SDL_SetWindowTitle(w->sdl, Cp932ToUtf8(w->title).c_str());
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
  auto w = Find(window);
  if (!w || buffer == nullptr || size <= 0) return 0;
  Lock guard(S().lock);
  // Room is kept for the closing zero: a buffer of 5 receives at most 4 bytes, and 4 is the
  // answer. The count is in bytes, not characters.
  int n = std::min<int>(size - 1, static_cast<int>(w->title.size()));
  std::memcpy(buffer, w->title.data(), n);
  buffer[n] = '\0';
  return n;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  auto w = Find(window);
  if (!w || rect == nullptr) return FALSE;
  Lock guard(S().lock);
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  *rect = RECT{0, 0, cw, ch};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  auto w = Find(window);
  if (!w || rect == nullptr) return FALSE;
  Lock guard(S().lock);
  *rect = w->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  auto w = Find(window);
  if (!w || point == nullptr) return FALSE;
  Lock guard(S().lock);
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  point->x += ox;
  point->y += oy;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  auto w = Find(window);
  if (!w || point == nullptr) return FALSE;
  Lock guard(S().lock);
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  point->x -= ox;
  point->y -= oy;
  return TRUE;
}

int GetSystemMetrics(int index) {
  State& s = S();
  Lock guard(s.lock);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      // The program's own mode comes first, then SDL's desktop size, then 1024 x 768 when there is
      // no display; EnumDisplaySettingsA falls back to the same size.
      if (s.displayChanged) return index == SM_CXSCREEN ? s.modeWidth : s.modeHeight;
      SDL_DisplayMode mode;
      if (s.sdlOk && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0)
        return index == SM_CXSCREEN ? mode.w : mode.h;
      return index == SM_CXSCREEN ? 1024 : 768;
    }
    case SM_CXVSCROLL: return 17;
    // FrameSize reads the caption, menu and scroll bar sizes from here but carries the frame
    // widths 4, 3 and 1 itself, so those must change in both places.
    case SM_CYCAPTION: return 22;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_SWAPBUTTON: return s.swapButtons ? 1 : 0;
    default: return 0;
  }
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // One built-in icon stands for every icon resource and stock icon.
  if (name == nullptr) return nullptr;
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x7F00));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  if (name == nullptr) return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x7F04));
}

HMENU LoadMenuA(HINSTANCE, LPCSTR) {
  SetLastError(1814);  // resource name not found: the program carries no menus
  return nullptr;
}

HMENU GetMenu(HWND window) {
  auto w = Find(window);
  if (!w) return nullptr;
  Lock guard(S().lock);
  return w->menu;
}

BOOL SetMenu(HWND window, HMENU menu) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  // A menu takes 19 pixels off the top of the client area from now on, because ClientOf looks at
  // this field. Neither the outer rectangle nor the SDL window is resized.
  w->menu = menu;
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) { return menu != nullptr; }

HMENU GetSystemMenu(HWND window, BOOL) {
  return IsWindow(window) ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x7F10)) : nullptr;
}

BOOL RemoveMenu(HMENU menu, UINT, UINT) { return menu != nullptr; }

// ---------------------------------------------------------------------------------------------
// Messages.

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  // Without a window the message goes to the calling thread's own queue.
  if (window == nullptr) return PostThreadMessageA(CurrentThreadId(), message, wParam, lParam);
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return FALSE;
  }
  Lock guard(s.lock);
  PushPosted(w->thread, MakeMsg(window, message, wParam, lParam));
  return TRUE;
}

// The thread id is not checked: the message waits in that id's queue until a thread with that id
// pumps.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  Lock guard(s.lock);
  PushPosted(threadId, MakeMsg(nullptr, message, wParam, lParam));
  return TRUE;
}

// On the owning thread this is a plain call of the procedure, ahead of anything queued. From
// another thread it queues the message and waits. It must not be called with the State lock held:
// the wait releases only one level of a recursive lock, so the owning thread could not get in to
// answer.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  std::shared_ptr<Wnd> w = Find(window);
  if (!w) {
    SetLastError(1400);
    return 0;
  }
  DWORD self = CurrentThreadId();
  if (w->thread == self) {
    WNDPROC proc;
    {
      Lock guard(s.lock);
      // Read under the lock and called after it, so the procedure is free to use any window
      // function.
      proc = w->proc;
    }
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
  }
  // Another thread's window: its thread runs the procedure at its next pump while we wait.
  auto item = std::make_shared<SentItem>();
  item->msg = MakeMsg(window, message, wParam, lParam);
  std::unique_lock<std::recursive_mutex> guard(s.lock);
  s.queues[w->thread].sent.push_back(item);
  s.changed.notify_all();
  // The waiting thread does not serve its own sent messages, so two threads sending to each other
  // would block for good; after five seconds the sender gives up.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!item->done) {
    if (s.windows.count(window) == 0) break;  // gone before it could answer
    if (s.changed.wait_until(guard, deadline) == std::cv_status::timeout) break;
  }
  // Gone or out of time answers 0. The receiver may still finish the item later, which its shared
  // ownership allows.
  return item->done ? item->result : 0;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (msg == nullptr) return FALSE;
  if (TakeMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0)) return TRUE;
  // Counted only when there was nothing to deliver, so a busy queue does not use up the test's
  // frames.
  CheckQuitHook(CurrentThreadId());
  return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  State& s = S();
  for (;;) {
    // WM_QUIT ends the usual loop by answering FALSE; it is still copied out, so its exit code can
    // be read from wParam.
    if (TakeMessage(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    CheckQuitHook(CurrentThreadId());
    // Something queued between the pass above and this wait has already given its signal. The time
    // limit bounds the delay that can cause.
    std::unique_lock<std::recursive_mutex> guard(s.lock);
    // SDL has no wake-up of its own here, so the SDL thread looks again every few ms.
    s.changed.wait_for(guard, std::chrono::milliseconds(OnSdlThread() ? 5 : 50));
  }
}

BOOL TranslateMessage(const MSG* msg) { return msg != nullptr && msg->message == WM_KEYDOWN ? FALSE : FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  // A message posted to a thread has no window and no procedure to go to.
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  std::shared_ptr<Wnd> w = Find(msg->hwnd);
  if (!w) return 0;
  // The background is erased before the paint, in a message of its own. The flag is cleared first,
  // so a new request made by the handler counts for the next paint.
  if (msg->message == WM_PAINT) {
    bool erase;
    {
      Lock guard(S().lock);
      erase = w->erasePending;
      w->erasePending = false;
    }
    if (erase) SendMessageA(msg->hwnd, WM_ERASEBKGND, 0, 0);
  }
  // Looked up after the erase, so a procedure replaced while handling it already gets the paint.
  WNDPROC proc;
  {
    Lock guard(S().lock);
    proc = w->proc;
  }
  return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  // Goes to the end of the calling thread's queue, so messages posted earlier are still delivered.
  PostThreadMessageA(CurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system's use, so they are
      // masked off before comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // Show the last picture again (or black before the first one).
      PresentedFrame frame = GetLastPresentedFrame();
      // Frame pixels exist only while capturing is on and may belong to another window. Otherwise
      // the null call shows the texture the window still has.
      if (frame.window == window && !frame.pixels.empty())
        ShowPicture(window, frame.pixels.data(), frame.width, frame.height, frame.width * 4);
      else
        ShowPicture(window, nullptr, 0, 0, 0);
      return 0;
    }
    case WM_SETTEXT:
      SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

// ---------------------------------------------------------------------------------------------
// Input state.

BOOL GetKeyboardState(BYTE* keys) {
  if (keys == nullptr) return FALSE;
  State& s = S();
  Lock guard(s.lock);
  // The caller's buffer must hold 256 bytes.
  std::memcpy(keys, s.keys, 256);
  return TRUE;
}

SHORT GetAsyncKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  State& s = S();
  Lock guard(s.lock);
  // Only the high bit, for a key held now, is reported; there is no record of presses since the
  // last call.
  return (s.keys[key] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int key) { return GetAsyncKeyState(key); }

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  State& s = S();
  Lock guard(s.lock);
  *point = s.cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  State& s = S();
  Lock guard(s.lock);
  s.cursor = POINT{x, y};
  // Warp the real pointer when the point lies in an SDL window's picture.
  for (auto& [handle, w] : s.windows) {
    if (w->sdl == nullptr || !OnSdlThread()) continue;
    int ox, oy, cw, ch;
    ClientOf(*w, &ox, &oy, &cw, &ch);
    // A point outside this window's client area, or an empty client area, leaves the real pointer
    // to the next window.
    if (x < ox || y < oy || x >= ox + cw || y >= oy + ch || cw <= 0 || ch <= 0) continue;
    int rw = 0, rh = 0;
    SDL_GetWindowSize(w->sdl, &rw, &rh);
    RECT r = PictureRectInWindow(rw, rh);
    // The reverse of PlaceCursor: client position 400, 300 of 800 x 600 in a 1600 x 900 window
    // goes to 200 + 400 * 1200 / 800 = 800 and 300 * 900 / 600 = 450.
    SDL_WarpMouseInWindow(w->sdl, r.left + (x - ox) * (r.right - r.left) / cw,
                          r.top + (y - oy) * (r.bottom - r.top) / ch);
    break;
  }
  return TRUE;
}

int ShowCursor(BOOL show) {
  // The calls are counted: after two hides it takes two shows to bring the pointer back. It shows
  // at zero and above.
  static std::atomic<int> counter{0};
  int value = show ? ++counter : --counter;
  if (S().sdlOk && OnSdlThread()) SDL_ShowCursor(value >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return value;
}

// ---------------------------------------------------------------------------------------------
// Display modes.

namespace {

bool ModeOffered(DWORD bits) { return bits == 16 || bits == 32; }

// The calling thread's on-screen window that goes full screen (the last one made).
std::shared_ptr<Wnd> FullScreenCandidate() {
  State& s = S();
  std::shared_ptr<Wnd> best;
  DWORD self = CurrentThreadId();
  // The table is ordered by handle and handles grow, so the last match is the newest window. The
  // caller holds the lock.
  for (auto& [handle, w] : s.windows)
    if (w->thread == self && w->parent == nullptr && !w->systemClass && !(w->style & WS_CHILD)) best = w;
  return best;
}

}  // namespace

// Records the mode the program asks for and shows its window full screen at the desktop's own
// size. From then on the screen size and depth reported to the program are those of the recorded
// mode. A null mode undoes this.
LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags) {
  State& s = S();
  Lock guard(s.lock);
  if (mode == nullptr) {
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    // Back to the desktop.
    if (s.displayChanged) {
      auto w = Find(s.fullScreenWindow);
      if (w) {
        // Cleared before ClientOf is asked, or the frame would not be taken off the size the
        // window returns to.
        w->fullScreen = false;
        if (w->sdl != nullptr && OnSdlThread()) {
          SDL_SetWindowFullscreen(w->sdl, 0);
          int ox, oy, cw, ch;
          ClientOf(*w, &ox, &oy, &cw, &ch);
          SDL_SetWindowSize(w->sdl, std::max(1, cw), std::max(1, ch));
        }
      }
      s.displayChanged = false;
      s.fullScreenWindow = nullptr;
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  // Anything the caller did not mark as filled in keeps its current value; for the depth that is
  // the desktop's.
  DWORD bits = (mode->dmFields & DM_BITSPERPEL) ? mode->dmBitsPerPel : static_cast<DWORD>(s.desktopBits);
  int width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : GetSystemMetrics(SM_CXSCREEN);
  int height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : GetSystemMetrics(SM_CYSCREEN);
  if (!ModeOffered(bits) || width <= 0 || height <= 0 || width > 8192 || height > 8192) return DISP_CHANGE_BADMODE;
  // A rate of 0 means no preference. Any other must be the desktop's, since the real mode does not
  // change.
  if ((mode->dmFields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency != 0 &&
      static_cast<int>(mode->dmDisplayFrequency) != GetDesktopRefreshRate())
    return DISP_CHANGE_BADMODE;
  // A test gets the answer once the request has been checked, before anything is changed.
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (!(flags & CDS_FULLSCREEN)) return DISP_CHANGE_FAILED;  // the desktop itself is never changed
  auto w = FullScreenCandidate();
  // Another window is taking over the screen, so the previous one leaves full screen first.
  if (s.displayChanged && s.fullScreenWindow != nullptr && (!w || w->handle != s.fullScreenWindow)) {
    auto old = Find(s.fullScreenWindow);
    if (old) {
      old->fullScreen = false;
      if (old->sdl != nullptr && OnSdlThread()) SDL_SetWindowFullscreen(old->sdl, 0);
    }
  }
  s.displayChanged = true;
  s.modeWidth = width;
  s.modeHeight = height;
  s.modeBits = static_cast<int>(bits);
  // Without a suitable window the mode is still recorded, and only the reported sizes change.
  s.fullScreenWindow = w ? w->handle : nullptr;
  if (w) {
    w->fullScreen = true;
    w->maximized = false;
    if (w->sdl != nullptr && OnSdlThread()) SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    w->paintPending = true;
  }
  return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD index, LPDEVMODEA mode) {
  if (mode == nullptr) return FALSE;
  State& s = S();
  Lock guard(s.lock);
  int width = 0, height = 0, bits = 0;
  int refresh = GetDesktopRefreshRate();
  int desktopW = 1024, desktopH = 768;
  {
    SDL_DisplayMode dm;
    if (s.sdlOk && SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0) {
      desktopW = dm.w;
      desktopH = dm.h;
    }
  }
  if (index == ENUM_CURRENT_SETTINGS || index == ENUM_REGISTRY_SETTINGS) {
    // ENUM_REGISTRY_SETTINGS describes the desktop even while the program has its own mode set.
    bool current = index == ENUM_CURRENT_SETTINGS && s.displayChanged;
    width = current ? s.modeWidth : desktopW;
    height = current ? s.modeHeight : desktopH;
    bits = current ? s.modeBits : s.desktopBits;
  } else {
    static const int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    std::vector<std::pair<int, int>> sizes;
    for (auto& size : kSizes)
      if (size[0] <= desktopW && size[1] <= desktopH) sizes.emplace_back(size[0], size[1]);
    // The desktop's own size is offered as well, unless it is already the last entry.
    if (sizes.empty() || sizes.back() != std::make_pair(desktopW, desktopH)) sizes.emplace_back(desktopW, desktopH);
    DWORD count = static_cast<DWORD>(sizes.size() * 2);
    if (index >= count) return FALSE;
    // All sizes come first in 16 bits, then again in 32. A 1920 x 1080 desktop has four sizes:
    // index 1 is 800 x 600 in 16 bits, index 5 the same in 32, and index 8 answers FALSE, which
    // ends the caller's loop.
    bits = index < sizes.size() ? 16 : 32;
    width = sizes[index % sizes.size()].first;
    height = sizes[index % sizes.size()].second;
  }
  // The caller's size field survives the clearing; a zero becomes the real size.
  WORD size = mode->dmSize;
  std::memset(mode, 0, sizeof(DEVMODEA));
  mode->dmSize = size != 0 ? size : static_cast<WORD>(sizeof(DEVMODEA));
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(bits);
  mode->dmPelsWidth = static_cast<DWORD>(width);
  mode->dmPelsHeight = static_cast<DWORD>(height);
  mode->dmDisplayFrequency = static_cast<DWORD>(refresh);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Test seam.

namespace platform::testing {
namespace {

// Builds an event for the owning thread's next pump. c goes into both button and key, because each
// kind of event reads only one of them.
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
void InjectFocus(HWND window, bool gained) { Inject(window, RawEvent::kFocus, 0, 0, 0, gained); }

void SetRealWindowSize(HWND window, int width, int height) {
  auto w = Find(window);
  if (!w) return;
  Lock guard(S().lock);
  // Zero or less in either number ends the override.
  w->forcedWidth = width;
  w->forcedHeight = height;
}

void SetDesktopBitsPerPixel(int bits) {
  {
    Lock guard(S().lock);
    S().desktopBits = bits;
  }
  d3d8::SyncAdapterWithDesktop();
}

void SetSwapMouseButtons(bool swapped) {
  Lock guard(S().lock);
  S().swapButtons = swapped;
}

// Forgets held keys and puts the cursor back at its starting value, so one test's input does not
// reach the next. The swapped button setting stays.
void ResetInputState() {
  State& s = S();
  Lock guard(s.lock);
  std::memset(s.keys, 0, sizeof s.keys);
  s.cursor = POINT{-32768, -32768};
}

int WindowCount() {
  Lock guard(S().lock);
  return static_cast<int>(S().windows.size());
}

bool IsDisplayChanged(int* width, int* height, int* bits) {
  State& s = S();
  Lock guard(s.lock);
  // The sizes are those of the last mode set, even after the return to the desktop; only the
  // answer tells whether it is in force.
  if (width) *width = s.modeWidth;
  if (height) *height = s.modeHeight;
  if (bits) *bits = s.modeBits;
  return s.displayChanged;
}

}  // namespace platform::testing
