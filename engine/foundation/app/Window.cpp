/*
 * Wraps a native window from creation to teardown, including its menu, styles, size and
 * full-screen mode. Create works on a copy of the parameters and stores it in m_Params once the
 * window exists; the Reapply methods and the return from full screen go back to that record.
 * StaticWndProc finds the CWindow in the window's user data, and WindowProc then offers the
 * message to OnMessage before the listener hook. Create calls Destroy with m_Lock held, so the
 * lock must be re-enterable.
 */
#include "engine/foundation/app/Window.h"

#include <cstring>

#include "engine/foundation/Startup.h"

// ---------------------------------------------------------------------------------------------
// Creation parameters.

CWindowCreateParams::CWindowCreateParams() {
  // Windows checks cbSize when the class is registered. The window procedure stays unset here;
  // Create fills it in.
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.hInstance = CStartup::GetInstanceHandle();
  wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // black: the picture covers the client area anyway
  SetClassName("Application");
  title_ = "Application";
  style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  clientWidth = 800;
  clientHeight = 600;
  centre = true;
  clientSize = true;
}

// Goes through operator= so that the class pointers are rebuilt for this object's own strings.
CWindowCreateParams::CWindowCreateParams(const CWindowCreateParams& other) { *this = other; }

CWindowCreateParams& CWindowCreateParams::operator=(const CWindowCreateParams& other) {
  if (this == &other) return *this;
  wc = other.wc;
  style = other.style;
  exStyle = other.exStyle;
  x = other.x;
  y = other.y;
  clientWidth = other.clientWidth;
  clientHeight = other.clientHeight;
  parent = other.parent;
  centre = other.centre;
  clientSize = other.clientSize;
  focus = other.focus;
  menu = other.menu;
  className_ = other.className_;
  menuName_ = other.menuName_;
  title_ = other.title_;
  // The copied wc still points into the other record's strings, which may be gone before this one
  // is used.
  _FixPointers();
  return *this;
}

void CWindowCreateParams::Reset() {
  std::memset(&wc, 0, sizeof wc);
  className_.clear();
  menuName_.clear();
  title_.clear();
  style = exStyle = 0;
  x = y = clientWidth = clientHeight = 0;
  parent = nullptr;
  centre = clientSize = focus = false;
  menu = nullptr;
}

void CWindowCreateParams::SetClassName(const char* name) {
  // Null counts as an empty name. Assigning can move the string's buffer, so the pointers are
  // renewed each time.
  className_ = name != nullptr ? name : "";
  _FixPointers();
}

void CWindowCreateParams::SetMenuName(const char* name) {
  menuName_ = name != nullptr ? name : "";
  _FixPointers();
}

void CWindowCreateParams::_FixPointers() {
  wc.lpszClassName = className_.empty() ? nullptr : className_.c_str();
  wc.lpszMenuName = menuName_.empty() ? nullptr : menuName_.c_str();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Classes that Windows registers itself: Create skips registration for them and replaces the
// window's procedure instead. The comparison is case-sensitive.
bool IsSystemClass(const std::string& name) {
  static const char* const kSystem[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR", "STATIC"};
  for (const char* s : kSystem)
    if (name == s) return true;
  return false;
}

}  // namespace

CWindow::CWindow() {
  m_Params.Reset();
  CreateDisplayChanger(0);
}

CWindow::~CWindow() {
  // Only this class's own teardown can run here; derived classes tear down in theirs.
  CWindow::Destroy();
  CWindow::DestroyDisplayChanger();
}

RECT CWindow::_OuterRect(bool countMenu) {
  RECT r{0, 0, m_Params.clientWidth, m_Params.clientHeight};
  AdjustWindowRectEx(&r, m_Params.style, countMenu ? TRUE : FALSE, m_Params.exStyle);
  return r;
}

// Half the free space goes on each side: a 1920 wide screen and an 806 wide window give x = 557. A
// window larger than the screen gets a negative origin.
void CWindow::_Centre(int outerWidth, int outerHeight) {
  m_Params.x = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
  m_Params.y = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
}

bool CWindow::Create(const CWindowCreateParams& source) {
  CCriticalLock lock(&m_Lock);
  Destroy();
  CWindowCreateParams params(source);
  params.wc.lpfnWndProc = &CWindow::StaticWndProc;
  const bool namesMenu = !params.GetMenuName().empty();
  int outerW = params.clientWidth, outerH = params.clientHeight;
  if (params.clientSize) {
    // clientWidth and clientHeight describe the area inside the frame here; without clientSize
    // they serve unchanged as the outer size.
    RECT r{0, 0, params.clientWidth, params.clientHeight};
    AdjustWindowRectEx(&r, params.style, namesMenu ? TRUE : FALSE, params.exStyle);
    outerW = r.right - r.left;
    outerH = r.bottom - r.top;
  }
  // Worked out on the local copy, since _Centre writes to m_Params, which is not filled in until
  // the window exists.
  if (params.centre) {
    params.x = (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2;
    params.y = (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2;
  }
  const bool system = IsSystemClass(params.GetClassName());
  if (!system) {
    WNDCLASSEXA existing{};
    // A class registered for an earlier window is reused, because registering the same name twice
    // fails.
    if (!GetClassInfoExA(params.wc.hInstance, params.GetClassName().c_str(), &existing)) {
      WNDCLASSEXA wc = params.wc;
      // CreateWindowExA would attach a menu named in the class; it is loaded separately below so
      // that m_hMenu holds the handle.
      wc.lpszMenuName = nullptr;
      if (RegisterClassExA(&wc) == 0) {
        Destroy();
        return false;
      }
    }
  }
  // Created hidden even when WS_VISIBLE is asked for, so the window first appears after its menu,
  // user data and procedure are in place. A system class gets params.menu, which for a child
  // control is its identifier.
  HWND window = CreateWindowExA(params.exStyle, params.GetClassName().c_str(), params.GetTitle().c_str(),
                                params.style & ~WS_VISIBLE, params.x, params.y, outerW, outerH, params.parent,
                                system ? params.menu : nullptr, params.wc.hInstance, nullptr);
  if (window == nullptr) {
    Destroy();
    return false;
  }
  m_hWnd = window;
  m_Params = params;
  if (!system && namesMenu) {
    m_hMenu = LoadMenuA(params.wc.hInstance, params.GetMenuName().c_str());
    // When the menu cannot be loaded its name is dropped, so HasMenu answers false.
    if (m_hMenu != nullptr)
      ::SetMenu(window, m_hMenu);
    else
      m_Params.SetMenuName(nullptr);
  }
  // Until this is set StaticWndProc passes messages on to DefWindowProcA, including those sent
  // during creation.
  SetWindowLongPtrA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (params.focus) ::SetFocus(window);
  m_ImeSwitch = std::make_unique<CImeSwitch>(window);
  if (system) {
    // The control's own procedure is saved before it is replaced, as the very next message may
    // need it in WindowProc.
    m_PrevProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWL_WNDPROC));
    SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::StaticWndProc));
  }
  if (params.style & WS_VISIBLE) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    BringWindowToTop(window);
  }
  return true;
}

void CWindow::Destroy() {
  CCriticalLock lock(&m_Lock);
  // Leaves full screen while the window and m_Params still exist, because restoring the frame
  // needs both.
  SetFullScreen(0);
  if (m_hWnd != nullptr) {
    m_ImeSwitch.reset();
    // DestroyWindow also destroys an attached menu, so it is detached first and freed once by
    // DestroyMenu below.
    if (m_hMenu != nullptr) ::SetMenu(m_hWnd, nullptr);
    HWND window = m_hWnd;
    DestroyWindow(window);
  }
  if (m_hMenu != nullptr) DestroyMenu(m_hMenu);
  // Cleared only after DestroyWindow, whose messages still pass through WindowProc and m_PrevProc.
  m_hWnd = nullptr;
  m_hMenu = nullptr;
  m_PrevProc = nullptr;
  m_Params.Reset();
}

bool CWindow::Show() { return m_hWnd != nullptr && (ShowWindow(m_hWnd, SW_SHOW), true); }

bool CWindow::Hide() { return m_hWnd != nullptr && (ShowWindow(m_hWnd, SW_HIDE), true); }

// Changes the live window only; m_Params keeps its own style, which ReapplyStyle brings back.
bool CWindow::SetStyle(DWORD style) {
  if (m_hWnd == nullptr) return false;
  LONG previous = SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
  // Windows caches the frame, so a new style takes full effect only with SWP_FRAMECHANGED.
  BOOL moved = SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  return previous != 0 && moved;
}

bool CWindow::SetExStyle(DWORD exStyle) {
  if (m_hWnd == nullptr) return false;
  LONG previous = SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(exStyle));
  BOOL moved = SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  return previous != 0 && moved;
}

bool CWindow::SetPosition(int x, int y) {
  if (m_hWnd == nullptr) return false;
  return SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE) != FALSE;
}

bool CWindow::SetClientSize(int width, int height) {
  if (m_hWnd == nullptr) return false;
  // Read from the window, as SetStyle and SetExStyle do not update m_Params.
  DWORD style = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
  // GetMenu has no meaningful answer for a child window, hence the test on parent.
  bool menu = m_Params.parent == nullptr && HasMenu() && GetMenu(m_hWnd) != nullptr;
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, exStyle);
  int outerW = r.right - r.left, outerH = r.bottom - r.top;
  if (m_Params.centre) _Centre(outerW, outerH);
  if (!SetWindowPos(m_hWnd, nullptr, m_Params.x, m_Params.y, outerW, outerH, SWP_NOZORDER)) return false;
  m_Params.clientWidth = width;
  m_Params.clientHeight = height;
  return true;
}

bool CWindow::ReapplyStyle() { return SetStyle(m_Params.style); }
bool CWindow::ReapplyExStyle() { return SetExStyle(m_Params.exStyle); }
bool CWindow::ReapplyClientSize() { return SetClientSize(m_Params.clientWidth, m_Params.clientHeight); }

bool CWindow::ApplyPosition() {
  if (m_hWnd == nullptr) return false;
  if (m_Params.centre) {
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    _Centre(r.right - r.left, r.bottom - r.top);
  }
  return SetWindowPos(m_hWnd, nullptr, m_Params.x, m_Params.y, 0, 0, SWP_NOSIZE) != FALSE;
}

HWND CWindow::GetHWnd() { return m_hWnd; }

void CWindow::GetClientSize(int* width, int* height) {
  if (width) *width = m_Params.clientWidth;
  if (height) *height = m_Params.clientHeight;
}

// GetActiveWindow looks only at the calling thread's message queue, so ask on the thread that
// created the window.
bool CWindow::IsActive() { return m_hWnd != nullptr && GetActiveWindow() == m_hWnd && !IsIconic(m_hWnd); }

bool CWindow::IsMinimized() { return m_hWnd != nullptr && IsIconic(m_hWnd); }

bool CWindow::HasMenu() { return !m_Params.GetMenuName().empty(); }

bool CWindow::SetFocus() { return m_hWnd != nullptr && ::SetFocus(m_hWnd) != nullptr; }

CImeSwitch* CWindow::GetImeSwitch() { return m_ImeSwitch.get(); }

void CWindow::AddListener(IWindowMessageListener* listener) { m_Hook.Add(listener); }

void CWindow::RemoveListener(IWindowMessageListener* listener) { m_Hook.Remove(listener); }

LRESULT CWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = OnMessage(window, message, wParam, lParam);
  // A nonzero answer from OnMessage ends the processing: neither the listeners nor m_PrevProc see
  // the message.
  if (result != 0) return result;
  return m_Hook.Dispatch(window, message, wParam, lParam, m_PrevProc, true);
}

bool CWindow::SetFullScreen(int depth) {
  if (m_Changer == nullptr) return false;
  // Stored before the attempt; a failed change calls SetFullScreen(0), which sets it back to 0.
  m_FullScreenBits = depth;
  if (depth != 0) {
    _SetFullScreenFrame(HWND_TOPMOST);
    if (!m_Changer->ChangeDisplay(m_Params.clientWidth, m_Params.clientHeight, depth)) {
      SetFullScreen(0);
      return false;
    }
    return true;
  }
  if (!m_Changer->IsChanged()) return true;
  // The display is reset first, since _SetWindowedFrame centres by the current screen size.
  m_Changer->Reset();
  if (m_hWnd != nullptr) _SetWindowedFrame();
  return true;
}

void CWindow::_SetFullScreenFrame(HWND insertAfter) {
  // Detached but kept in m_hMenu, so _SetWindowedFrame can attach it again.
  if (m_hWnd != nullptr && m_hMenu != nullptr) ::SetMenu(m_hWnd, nullptr);
  SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX));
  SetWindowLongA(m_hWnd, GWL_EXSTYLE, 0);
  SetWindowPos(m_hWnd, insertAfter, 0, 0, m_Params.clientWidth, m_Params.clientHeight, SWP_FRAMECHANGED);
}

void CWindow::_SetWindowedFrame() {
  if (m_hMenu != nullptr) ::SetMenu(m_hWnd, m_hMenu);
  // Uses the stored client size and styles, as the live ones still describe the full-screen popup.
  RECT r = _OuterRect(m_hMenu != nullptr);
  int outerW = r.right - r.left, outerH = r.bottom - r.top;
  if (m_Params.centre) _Centre(outerW, outerH);
  SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(m_Params.style));
  SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(m_Params.exStyle));
  // HWND_NOTOPMOST undoes the HWND_TOPMOST given on entering full screen.
  SetWindowPos(m_hWnd, HWND_NOTOPMOST, m_Params.x, m_Params.y, outerW, outerH, SWP_FRAMECHANGED);
}

// A depth counts as supported only if both 640x480 and 800x600 offer it.
bool CWindow::IsDisplaySupported(int depth) {
  if (m_Changer == nullptr) return false;
  return m_Changer->IsModeSupported(640, 480, depth) && m_Changer->IsModeSupported(800, 600, depth);
}

void CWindow::SelectDisplayChanger(int kind) { CreateDisplayChanger(kind); }

bool CWindow::IsFullScreen() { return m_Changer != nullptr && m_Changer->IsChanged(); }

int CWindow::GetFullScreenBits() { return m_FullScreenBits; }

LRESULT CWindow::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void CWindow::CreateDisplayChanger(int kind) {
  // The old changer is released first; any kind other than 1 gives the Win32 one.
  DestroyDisplayChanger();
  if (kind == 1)
    m_Changer = std::make_unique<CChangeDisplayDDraw>();
  else
    m_Changer = std::make_unique<CChangeDisplayWin32API>();
}

void CWindow::DestroyDisplayChanger() {
  m_Changer.reset();
}

LRESULT CWindow::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CWindow*>(GetWindowLongPtrA(window, GWL_USERDATA));
  if (self != nullptr) return self->WindowProc(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}
