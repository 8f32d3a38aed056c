// The SDL event pump and key map: SDL's events and injected input become the same raw
// events, then messages and the keyboard and mouse state that the state calls answer.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/window/server/DisplayLoss.h"
#include "platform/window/DisplaySwitch.h"
#include "platform/window/server/ManagerState.h"
#include "platform/window/server/RealWindow.h"
#include "platform/window/server/ShownState.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {
namespace {

int ScancodeToVk(SDL_Scancode sc) {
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
    default: return 0;
  }
}

// The generic shift, control and alt keys follow their left and right keys.
void UpdateGenericKeys(BYTE* keys) {
  keys[VK_SHIFT] = (keys[VK_LSHIFT] | keys[VK_RSHIFT]) & 0x80;
  keys[VK_CONTROL] = (keys[VK_LCONTROL] | keys[VK_RCONTROL]) & 0x80;
  keys[VK_MENU] = (keys[VK_LMENU] | keys[VK_RMENU]) & 0x80;
}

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

}  // namespace

LPARAM PlaceCursor(Wnd& w, int x, int y) {
  int realW = 0, realH = 0;
  GetRealWindowSize(w.handle, &realW, &realH);
  int ox, oy, cw, ch;
  ClientOf(w, &ox, &oy, &cw, &ch);
  int px = x, py = y;
  auto toClient = [&](int wx, int wy) {
    MapWindowToPicture(realW, realH, wx, wy, &px, &py);
    // The picture is 800x600; a client area of another size is scaled to it the same way.
    if (cw > 0 && ch > 0 && (cw != kPictureWidth || ch != kPictureHeight)) {
      px = px * cw / kPictureWidth;
      py = py * ch / kPictureHeight;
    }
  };
  toClient(x, y);
  // In full screen a band above the picture is still the top edge of the screen. The real pointer
  // there is asked of the server, on the monitor the window fills: its notice may be older than
  // the window's place (a manager grows the window inside its frame before it moves the frame to
  // the monitor's corner), and a pointer left on the old title bar would pass for the top edge.
  if (w.fullScreen && py < 0) {
    int wx = 0, wy = 0, sx = 0, sy = 0;
    if (S().cursorFromSdl && w.sdl != nullptr && OnSdlThread() && !DisplayLost() &&
        ReadServerPointer(w.sdl, &wx, &wy, &sx, &sy)) {
      const SDL_Rect monitor = MonitorAt(sx, sy);
      toClient(sx - monitor.x, sy - monitor.y);
    }
    py = std::max(py, 0);
  }
  S().cursor = POINT{ox + px, oy + py};
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(px)), static_cast<WORD>(static_cast<SHORT>(py)));
}

void TranslateRaw(const RawEvent& e) {
  State& s = S();
  std::shared_ptr<Wnd> w = Find(e.window);
  if (!w) return;
  switch (e.kind) {
    case RawEvent::kKey: {
      if (e.key <= 0 || e.key > 255) return;
      bool wasDown;
      {
        Lock guard(s.lock);
        wasDown = (s.keys[e.key] & 0x80) != 0;
        s.keys[e.key] = e.down ? 0x80 : 0;
        UpdateGenericKeys(s.keys);
      }
      int vk = e.key;
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
      if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
      LPARAM lParam = 1;
      if (wasDown) lParam |= 1 << 30;
      if (!e.down) lParam |= static_cast<LPARAM>(3u << 30);
      Lock guard(s.lock);
      HWND target = s.focus != nullptr && IsWindow(s.focus) ? s.focus : e.window;
      PushPosted(w->thread, MakeMsg(target, e.down ? WM_KEYDOWN : WM_KEYUP, vk, lParam));
      break;
    }
    case RawEvent::kMove: {
      Lock guard(s.lock);
      s.cursorFromSdl = e.fromSdl;
      LPARAM pos = PlaceCursor(*w, e.x, e.y);
      PushPosted(w->thread, MakeMsg(e.window, WM_MOUSEMOVE, MouseKeyFlags(), pos));
      break;
    }
    case RawEvent::kLeave: {
      Lock guard(s.lock);
      int ox, oy, cw, ch;
      ClientOf(*w, &ox, &oy, &cw, &ch);
      s.cursor = POINT{ox - 1, oy - 1};
      // The pointer is over the frame or beyond: the system draws it there.
      LPARAM screen = MAKELONG(static_cast<WORD>(static_cast<SHORT>(s.cursor.x)),
                               static_cast<WORD>(static_cast<SHORT>(s.cursor.y)));
      PushPosted(w->thread, MakeMsg(e.window, WM_NCMOUSEMOVE, HTNOWHERE, screen));
      break;
    }
    case RawEvent::kButton: {
      HWND popupWindow = nullptr;
      UINT command = 0;
      {
        Lock guard(s.lock);
        s.cursorFromSdl = e.fromSdl;
        LPARAM pos = PlaceCursor(*w, e.x, e.y);
        static const int kVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        int physical = std::clamp(e.button, 0, 2);
        s.keys[kVk[physical]] = e.down ? 0x80 : 0;
        int logical = physical;
        if (s.swapButtons && physical < 2) logical = 1 - physical;
        // A click on the full-screen caption pop-up is the pop-up's, not the picture's: a
        // released button over one of its buttons is that button's system command.
        if (std::shared_ptr<Wnd> popup = CaptionPopupOf(*w)) {
          const CaptionBar caption = CaptionBarOf(*w, *popup);
          const POINT point{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
          if (point.x >= caption.bar.left && point.x < caption.bar.right && point.y >= caption.bar.top &&
              point.y < caption.bar.bottom) {
            popupWindow = popup->handle;
            if (!e.down && logical == 0) command = CaptionCommandAt(caption, point);
          }
        }
        static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        if (popupWindow == nullptr)
          PushPosted(w->thread, MakeMsg(e.window, e.down ? kDown[logical] : kUp[logical], MouseKeyFlags(), pos));
      }
      if (command != 0) SendMessageA(popupWindow, WM_SYSCOMMAND, command, 0);
      break;
    }
    case RawEvent::kWheel: {
      Lock guard(s.lock);
      int delta = e.wheel * WHEEL_DELTA;
      WPARAM wParam = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16);
      LPARAM screen = MAKELONG(static_cast<WORD>(static_cast<SHORT>(s.cursor.x)),
                               static_cast<WORD>(static_cast<SHORT>(s.cursor.y)));
      PushPosted(w->thread, MakeMsg(e.window, WM_MOUSEWHEEL, wParam, screen));
      break;
    }
    case RawEvent::kClose:
      SendMessageA(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case RawEvent::kMinimize: {
      bool already;
      {
        Lock guard(s.lock);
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
        ignore = w->maximized || w->fullScreen;
        // SDL reports a maximise when its flags catch up with a state the manager held a moment
        // ago; only one the manager still holds is the user's, and not the one that led to the
        // full screen just left (a manager may keep it, or give it up late). Its full screen is
        // the same request, while it holds it.
        if (!ignore) {
          const ManagerState held = ManagerStateOf(*w);
          ignore = held.known && (e.enteredFullScreen ? !held.fullScreen : !held.maximized || w->managerStillMaximized);
        }
        if (!ignore) {
          w->maximized = true;
          w->wmMaximized = true;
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
        // Going full screen makes SDL report restores (the maximise that led there given up,
        // the window mapped anew); only a window the user minimised, or one the window manager
        // took out of full screen, is restored by the user.
        // The manager's end of a full screen the window has left meanwhile (minimised on the way)
        // is no restore.
        send = e.leftFullScreen ? w->fullScreen : w->minimized || (w->maximized && !w->fullScreen);
        if (!w->fullScreen) w->wmMaximized = false;
      }
      if (send) SendMessageA(e.window, WM_SYSCOMMAND, SC_RESTORE, 0);
      {
        Lock guard(s.lock);
        if (send && (w->minimized || (w->maximized && !w->fullScreen))) {
          w->minimized = false;
          w->maximized = false;
        }
      }
      break;
    }
    case RawEvent::kFocus:
      if (e.down) {
        Activate(e.window);
        // A window that moved while it had no focus (a switch unmaps and maps it again) read
        // no pointer then: it is read now.
        Lock guard(s.lock);
        RefreshPointer(*w);
      } else {
        Deactivate(e.window);
      }
      break;
    case RawEvent::kImeEdit:
    case RawEvent::kImeCommit:
      TranslateIme(e);
      break;
    case RawEvent::kExpose: {
      Lock guard(s.lock);
      InvalidateWhole(*w);
      w->erasePending = true;
      break;
    }
  }
}

ManagerState ManagerStateOf(const Wnd& w) {
  if (w.managerFaked) return w.fakedManager;
  return w.sdl != nullptr && OnSdlThread() ? ReadManagerState(w.sdl) : ManagerState{};
}

// The window manager may put a window in full screen or end its full screen by itself (a key of
// its own, a request such as wmctrl's): that is the user's maximise or restore, as its maximise
// and restore are. SDL 2 never learns of either, so the manager's own state is read. Its lack of
// full screen counts only once the manager has been seen holding the full screen we asked for,
// so a state read before the manager caught up with us is not its end; and the full screen it
// still holds after we left it, until it is seen carrying that out, is not its own.
// Without a manager to ask, SDL's flags are all there is.
void FollowManager(Wnd& w) {
  const ManagerState held = ManagerStateOf(w);
  if (!w.fullScreen) {
    if (!held.known || !held.fullScreen) w.managerStillHoldsOurs = false;
    if (!held.known || !held.maximized) w.managerStillMaximized = false;
    if (!held.known || !held.fullScreen || w.managerStillHoldsOurs || w.minimized) return;
    RawEvent maximize{};
    maximize.kind = RawEvent::kMaximize;
    maximize.window = w.handle;
    maximize.enteredFullScreen = true;
    PostRawEvent(maximize);
    return;
  }
  bool left;
  if (!held.known) {
    left = w.sdl != nullptr && OnSdlThread() && (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_FULLSCREEN) == 0;
  } else if (held.fullScreen) {
    w.managerHeldFullScreen = true;
    left = false;
  } else {
    left = w.managerHeldFullScreen;
    w.managerHeldFullScreen = false;
  }
  if (!left) return;
  RawEvent restore{};
  restore.kind = RawEvent::kRestore;
  restore.window = w.handle;
  restore.leftFullScreen = true;
  PostRawEvent(restore);
}

// A minimise or a lost focus that SDL reported and the server has yet to confirm is taken once it
// does: the window held iconic, or another window given the focus. A window shown again meanwhile
// was only remapped; a focus given back was only lent.
void FollowPendingShown() {
  State& s = S();
  std::vector<RawEvent> confirmed;
  {
    Lock guard(s.lock);
    for (auto& [handle, w] : s.windows) {
      if (w->sdl == nullptr || (!w->minimizePending && !w->focusLostPending)) continue;
      if (w->minimizePending) {
        const ShownOnServer shown = ReadShownOnServer(w->sdl);
        const bool iconic = shown == ShownOnServer::kIconic || ManagerStateOf(*w).hidden;
        if (iconic || shown == ShownOnServer::kShown || shown == ShownOnServer::kUnknown) w->minimizePending = false;
        if (iconic) {
          RawEvent minimize{};
          minimize.kind = RawEvent::kMinimize;
          minimize.window = handle;
          minimize.fromSdl = true;
          confirmed.push_back(minimize);
        }
      }
      // Back in a window, a focus lost is lost whoever has it, as it is for a window.
      if (w->focusLostPending &&
          ((!w->fullScreen && !w->displaySwitch.Switching()) || AnotherWindowFocused(w->sdl))) {
        w->focusLostPending = false;
        RawEvent lost{};
        lost.kind = RawEvent::kFocus;
        lost.window = handle;
        lost.fromSdl = true;
        confirmed.push_back(lost);
      }
    }
  }
  for (const RawEvent& e : confirmed) TranslateRaw(e);
}

// The game's mode and shown state follow what the server keeps showing, whatever the manager did on
// its way: a full screen it took back or never gave is the game's window, and a window it shows is
// no minimise, however the game came to believe one (see WindowState).
void FollowServerState() {
  constexpr uint32_t kReadEvery = 50;
  State& s = S();
  if (s.dummyDriver || DisplayLost()) return;
  std::vector<RawEvent> verdicts;
  {
    Lock guard(s.lock);
    const uint32_t now = SDL_GetTicks();
    for (auto& [handle, w] : s.windows) {
      if (w->sdl == nullptr || !w->visible || w->parent != nullptr || now - w->stateReadAt < kReadEvery) continue;
      w->stateReadAt = now;
      ServerReading reading;
      if (!ReadWindowOnServer(w->sdl, &reading)) continue;
      const WindowState::Verdict verdict = w->serverState.Read(reading, w->fullScreen, w->minimized, now);
      if (verdict == WindowState::Verdict::kNone) continue;
      RawEvent follow{};
      follow.kind = RawEvent::kRestore;
      follow.window = handle;
      follow.leftFullScreen = verdict == WindowState::Verdict::kTakeWindow;
      follow.fromSdl = true;
      verdicts.push_back(follow);
    }
  }
  for (const RawEvent& e : verdicts) TranslateRaw(e);
}

void PumpSdl() {
  State& s = S();
  if (!OnSdlThread()) return;
  static bool listening = false;
  if (!listening) {
    ListenForManagerState();
    listening = true;
  }
  SDL_PumpEvents();
  FollowSwitches();
  SDL_Event ev;
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    RawEvent r{};
    uint32_t windowId = 0;
    switch (ev.type) {
      case SDL_SYSWMEVENT:
        if (IsManagerStateChange(ev)) {
          Lock guard(s.lock);
          for (auto& [handle, w] : s.windows) FollowManager(*w);
        }
        NoteWindowDestroyed(ev);
        {
          // The player's minimise of a window the manager cannot reach (placed over its monitor
          // by the program) is the program's to carry out, and so is staying above the frame the
          // manager kept of it.
          Lock guard(s.lock);
          for (auto& [handle, w] : s.windows) {
            if (w->sdl == nullptr) continue;
            KeepAboveLeftFrame(w->sdl, ev);
            if (AskedToIconifyWhileTaken(w->sdl, ev)) {
              r.kind = RawEvent::kMinimize;
              r.window = handle;
            }
          }
        }
        if (r.window == nullptr) continue;
        r.fromSdl = true;
        TranslateRaw(r);
        continue;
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
        r.button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        if (ev.button.button > SDL_BUTTON_RIGHT) continue;
        windowId = ev.button.windowID;
        break;
      case SDL_MOUSEWHEEL:
        r.kind = RawEvent::kWheel;
        r.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        windowId = ev.wheel.windowID;
        if (r.wheel == 0) continue;
        break;
      case SDL_TEXTEDITING:
        r.kind = RawEvent::kImeEdit;
        r.text = ev.edit.text;
        r.x = ev.edit.start;
        windowId = ev.edit.windowID;
        break;
      case SDL_TEXTEDITING_EXT:
        r.kind = RawEvent::kImeEdit;
        r.text = ev.editExt.text != nullptr ? ev.editExt.text : "";
        r.x = ev.editExt.start;
        windowId = ev.editExt.windowID;
        SDL_free(ev.editExt.text);
        break;
      case SDL_TEXTINPUT:
        r.kind = RawEvent::kImeCommit;
        r.text = ev.text.text;
        windowId = ev.text.windowID;
        if (r.text.empty()) continue;
        break;
      case SDL_WINDOWEVENT:
        windowId = ev.window.windowID;
        if (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          HWND resized = nullptr;
          {
            Lock guard(s.lock);
            auto it = s.bySdlId.find(windowId);
            if (auto moved = it != s.bySdlId.end() ? Find(it->second) : nullptr) {
              RefreshPointer(*moved);
              if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && FollowServerSize(*moved)) resized = moved->handle;
            }
          }
          if (resized != nullptr) ShowPicture(resized, nullptr, 0, 0, 0);
        }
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
    r.fromSdl = true;
    {
      Lock guard(s.lock);
      auto it = s.bySdlId.find(windowId);
      if (it == s.bySdlId.end()) continue;
      r.window = it->second;
      auto w = Find(r.window);
      if (ev.type == SDL_WINDOWEVENT && w) FollowManager(*w);
      // SDL takes every unmap, and any change of the manager's state of a window not mapped yet
      // (the manager still holding its map), for a minimise: under a manager it is one once the
      // manager holds the window iconic, which it may say a moment after the unmap, and none
      // once the window is shown again (the manager remapped it on its way to full screen).
      if (r.kind == RawEvent::kMinimize && w) {
        const ManagerState held = ManagerStateOf(*w);
        if (held.known && !held.hidden && !w->minimized) {
          w->minimizePending = true;
          continue;
        }
      }
      if (r.kind == RawEvent::kFocus && w) {
        // In full screen the focus lost is the user's leaving once another window has it: a
        // manager takes it away for a moment while it remaps the window, and gives it to nobody
        // for a click on the desktop.
        w->focusLostPending = false;
        if (!r.down && (w->fullScreen || w->displaySwitch.Switching()) && !AnotherWindowFocused(w->sdl)) {
          w->focusLostPending = true;
          continue;
        }
      }
    }
    TranslateRaw(r);
  }
  FollowPendingShown();
  FollowServerState();
}

}  // namespace platform::windowing

using namespace platform;
using namespace platform::windowing;

// Keyboard and mouse state as the pump last left it.

BOOL GetKeyboardState(BYTE* keys) {
  if (keys == nullptr) return FALSE;
  State& s = S();
  Lock guard(s.lock);
  std::memcpy(keys, s.keys, 256);
  return TRUE;
}

SHORT GetAsyncKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  State& s = S();
  Lock guard(s.lock);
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
    if (x < ox || y < oy || x >= ox + cw || y >= oy + ch || cw <= 0 || ch <= 0) continue;
    int rw = 0, rh = 0;
    SDL_GetWindowSize(w->sdl, &rw, &rh);
    RECT r = PictureRectInWindow(rw, rh);
    SDL_WarpMouseInWindow(w->sdl, r.left + (x - ox) * (r.right - r.left) / cw,
                          r.top + (y - oy) * (r.bottom - r.top) / ch);
    break;
  }
  return TRUE;
}

namespace {
std::atomic<int> g_cursorCounter{0};
std::atomic<HCURSOR> g_cursorShape{nullptr};
}  // namespace

int ShowCursor(BOOL show) {
  int value = show ? ++g_cursorCounter : --g_cursorCounter;
  if (S().sdlOk && OnSdlThread()) SDL_ShowCursor(value >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return value;
}

// Only the arrow exists here, so the shape is remembered and SDL keeps its own.
HCURSOR SetCursor(HCURSOR cursor) { return g_cursorShape.exchange(cursor); }

int platform::windowing::CursorDisplayCount() { return g_cursorCounter.load(); }
HCURSOR platform::windowing::CurrentCursor() { return g_cursorShape.load(); }
