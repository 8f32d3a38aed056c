/*
 * Runs modal dialogs whose buttons and edit boxes are not windows but rectangles painted into one
 * bitmap, with their texts in a map by control id. DialogBoxParamA looks up the resource, makes
 * the window, sends WM_INITDIALOG and then takes one of three ways: it plays a queued answer,
 * cancels when headless, or pumps messages until the dialog ends. Input in DialogWindowProc
 * becomes text changes or WM_COMMAND calls to the dialog procedure. That procedure finishes by
 * calling EndDialog, which only marks the dialog; DialogBoxParamA does the teardown.
 */
#include "platform/gdi/Dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/gdi/BitBlt.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiText.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

// Dialog units in pixels for the dialogs' 10-point face.
constexpr int kUnitX = 3, kUnitY = 13;  // numerators over 2 and 8
// A unit is 3/2 pixels across and 13/8 down, and the division drops the fraction: 7 units across
// give 10 pixels, 14 units down give 22.
int PixelsX(int units) { return units * kUnitX / 2; }
int PixelsY(int units) { return units * kUnitY / 8; }

struct Answer {
  std::string text;
  int button;
};

// Lives on the stack of DialogBoxParamA while Open() holds a pointer to it, so it has to be off
// that list before the function returns.
struct OpenDialog {
  HWND window = nullptr;
  DLGPROC proc = nullptr;
  const DialogResource* resource = nullptr;
  std::map<int, std::string> texts;
  bool ended = false;
  INT_PTR result = 0;
};

// Not recursive, so it is released before a dialog procedure is called: the procedure may open
// another dialog, which locks it again.
std::mutex g_lock;
std::map<int, DialogResource>& Resources() {
  static auto* resources = new std::map<int, DialogResource>;
  return *resources;
}
std::deque<Answer>& Answers() {
  static auto* answers = new std::deque<Answer>;
  return *answers;
}
// The dialogs open now, innermost last (a dialog's procedure may open another).
std::vector<OpenDialog*>& Open() {
  static auto* open = new std::vector<OpenDialog*>;
  return *open;
}

OpenDialog* Find(HWND window) {
  for (OpenDialog* dialog : Open())
    if (dialog->window == window) return dialog;
  return nullptr;
}

bool Headless() {
  const char* headless = std::getenv("VELMORA_HEADLESS");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Any non-empty VELMORA_HEADLESS counts, even "0"; the driver name has to be exactly "dummy".
  return (headless != nullptr && headless[0] != '\0') || (driver != nullptr && std::strcmp(driver, "dummy") == 0);
}

// Answers 0 when there is no edit box, so an edit box needs an id other than 0 to receive typing.
int FirstEdit(const DialogResource& resource) {
  for (const DialogControl& control : resource.controls)
    if (control.kind == DialogControlKind::kEdit) return control.id;
  return 0;
}

// The id fills the low word and leaves the high word 0, which is BN_CLICKED. The last argument is
// 0 because the control has no window of its own.
void Press(OpenDialog& dialog, int id) { dialog.proc(dialog.window, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// The pitch counts pixels, not bytes. Right and bottom are exclusive, and clamping to the bitmap
// lets a control reach past the dialog's edge without writing outside the pixels.
void Fill(uint32_t* pixels, int pitch, int width, int height, RECT r, uint32_t colour) {
  for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(height, r.bottom); ++y)
    for (LONG x = std::max<LONG>(0, r.left); x < std::min<LONG>(width, r.right); ++x) pixels[y * pitch + x] = colour;
}

void Frame(uint32_t* pixels, int pitch, int width, int height, RECT r, uint32_t colour) {
  Fill(pixels, pitch, width, height, {r.left, r.top, r.right, r.top + 1}, colour);
  Fill(pixels, pitch, width, height, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(pixels, pitch, width, height, {r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(pixels, pitch, width, height, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

// Converts the far edge from the summed units instead of adding a converted width, so that
// adjoining controls meet. With x 5 and width 5 the right edge is PixelsX(10) = 15, where 7 + 7
// would give 14.
RECT PixelRect(const DialogControl& control) {
  return {PixelsX(control.x), PixelsY(control.y), PixelsX(control.x + control.width),
          PixelsY(control.y + control.height)};
}

// Composes the whole dialog in a memory bitmap and copies it to the window in one step. Boxes are
// written straight into the pixels first; the text then goes on top through a memory context.
void Paint(OpenDialog& dialog) {
  const int width = PixelsX(dialog.resource->width), height = PixelsY(dialog.resource->height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // Negative for top-down rows, because Fill takes row 0 as the top.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return;
  auto* pixels = static_cast<uint32_t*>(bits);
  // The width doubles as the pitch: 32-bit rows are whole 4-byte units and have no padding.
  Fill(pixels, width, width, height, {0, 0, width, height}, 0xF0F0F0);
  for (const DialogControl& control : dialog.resource->controls) {
    RECT r = PixelRect(control);
    Fill(pixels, width, width, height, r, control.kind == DialogControlKind::kEdit ? 0xFFFFFF : 0xE1E1E1);
    Frame(pixels, width, width, height, r, control.kind == DialogControlKind::kDefaultButton ? 0x0078D7 : 0x7A7A7A);
  }
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  // The dialogs' face, "ＭＳ Ｐゴシック" in Shift-JIS.
  HFONT font = CreateFontA(-13, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0,
                           "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  HGDIOBJ oldFont = font != nullptr ? SelectObject(memory, font) : nullptr;
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, 0x000000);
  for (const DialogControl& control : dialog.resource->controls) {
    RECT r = PixelRect(control);
    const std::string& text = dialog.texts[control.id];
    if (control.kind != DialogControlKind::kEdit) {
      SIZE size{};
      GetTextExtentPoint32A(memory, text.c_str(), static_cast<int>(text.size()), &size);
      // Centres the text on both axes: in a button from 10 to 110, a text 40 wide starts at (10 +
      // 110 - 40) / 2 = 40.
      TextOutA(memory, (r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2, text.c_str(),
               static_cast<int>(text.size()));
      continue;
    }
    // The edit box shows its last lines that fit, the caret line at the bottom.
    std::vector<std::string> lines(1);
    for (char c : text) {
      // Line ends are stored as "\r\n"; the first byte is dropped and the second starts a new
      // line.
      if (c == '\r') continue;
      if (c == '\n')
        lines.emplace_back();
      else
        lines.back().push_back(c);
    }
    // The caret is added to this copy only, so GetDlgItemTextA never returns it.
    lines.back().push_back('|');
    // A box 50 pixels high fits (50 - 4) / 15 = 3 lines, so of 5 lines the first one drawn is
    // index 2. A very low box still shows one line.
    const int lineHeight = 15, fit = std::max<int>(1, (r.bottom - r.top - 4) / lineHeight);
    const size_t first = lines.size() > static_cast<size_t>(fit) ? lines.size() - static_cast<size_t>(fit) : 0;
    for (size_t i = first; i < lines.size(); ++i)
      TextOutA(memory, r.left + 3, r.top + 2 + static_cast<int>(i - first) * lineHeight, lines[i].c_str(),
               static_cast<int>(lines[i].size()));
  }
  HDC screen = GetDC(dialog.window);
  BitBlt(screen, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  // Giving the window's context back is what presents the copied picture.
  ReleaseDC(dialog.window, screen);
  if (font != nullptr) {
    // The old objects go back in before the deletes, because DeleteObject refuses a font that is
    // still selected.
    SelectObject(memory, oldFont);
    DeleteObject(font);
  }
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// The keys a script path is typed with.
char CharOfKey(int key, bool shift) {
  // Letter keys arrive as capitals whatever the shift state: without shift, 'C' becomes 67 - 65 +
  // 97 = 99, which is 'c'.
  if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
  // A digit with shift held falls through to the switch and yields 0, so it types nothing.
  if (key >= '0' && key <= '9' && !shift) return static_cast<char>(key);
  switch (key) {
    case VK_SPACE:
      return ' ';
    case 0xBD:
      return shift ? '_' : '-';
    case 0xBE:
      return '.';
    case 0xBF:
      return '/';
    case 0xDC:
      return '\\';
    case 0xBC:
      return ',';
    default:
      return 0;
  }
}

void Type(OpenDialog& dialog, char c) {
  const int edit = FirstEdit(*dialog.resource);
  if (edit == 0) return;
  dialog.texts[edit].push_back(c);
}

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenDialog* dialog = Find(window);
  // Messages that arrive before DialogBoxParamA lists the dialog, or after it has taken it off,
  // have no state to work on and get the default handling.
  if (dialog == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      Press(*dialog, IDCANCEL);
      return 0;
    case WM_PAINT:
      Paint(*dialog);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN: {
      const int key = static_cast<int>(wParam);
      const int edit = FirstEdit(*dialog->resource);
      if (key == VK_ESCAPE) {
        Press(*dialog, IDCANCEL);
      } else if (key == VK_RETURN) {
        // Return does not press the default button; it breaks the line in the edit box, or does
        // nothing in a dialog without one.
        if (edit != 0) dialog->texts[edit] += "\r\n";
      } else if (key == VK_BACK) {
        std::string& text = dialog->texts[edit];
        if (!text.empty()) text.pop_back();
        // Takes away the '\r' left in front of a removed '\n', so one press undoes one Return:
        // "a\r\n" becomes "a".
        if (!text.empty() && text.back() == '\r') text.pop_back();
      } else if (char c = CharOfKey(key, GetKeyState(VK_SHIFT) < 0)) {
        Type(*dialog, c);
      }
      // Escape may have ended the dialog through its procedure, and then there is nothing left to
      // redraw.
      if (!dialog->ended) Paint(*dialog);
      return 0;
    }
    case WM_CHAR:
      // Control characters are kept out of the text; Return and Backspace have their own handling
      // under WM_KEYDOWN.
      if (wParam >= 0x20 && wParam < 0x100) Type(*dialog, static_cast<char>(wParam));
      Paint(*dialog);
      return 0;
    case WM_LBUTTONDOWN: {
      // The coordinates are signed 16-bit halves, so 0xFFFF has to read as -1 and not 65535.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(lParam >> 16 & 0xFFFF)};
      for (const DialogControl& control : dialog->resource->controls) {
        RECT r = PixelRect(control);
        if (control.kind != DialogControlKind::kEdit && p.x >= r.left && p.x < r.right && p.y >= r.top &&
            p.y < r.bottom) {
          Press(*dialog, control.id);
          // One click presses one control; where buttons overlap, the first in the resource wins.
          break;
        }
      }
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

const char kClassName[] = "VelmoraDialog";

bool RegisterDialogClass() {
  // Registration is tried once, and its result is kept for later dialogs, a failure included.
  static bool registered = [] {
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = DialogWindowProc;
    cls.lpszClassName = kClassName;
    return RegisterClassExA(&cls) != 0;
  }();
  return registered;
}

}  // namespace

void RegisterDialogResource(int id, const DialogResource& resource) {
  std::lock_guard<std::mutex> guard(g_lock);
  Resources()[id] = resource;
}

namespace testing {

void QueueDialogAnswer(const std::string& editText, int button) {
  // Answers are used in the order queued, one for each dialog opened.
  std::lock_guard<std::mutex> guard(g_lock);
  Answers().push_back({editText, button});
}

}  // namespace testing
}  // namespace platform

using namespace platform;

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
  // Only numbered resources are supported; a template given by name fails.
  if (proc == nullptr || !IS_INTRESOURCE(templateName)) return -1;
  OpenDialog dialog;
  bool scripted = false;
  Answer answer;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = Resources().find(static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName)));
    if (found == Resources().end()) return -1;
    // Points into the map, whose entries keep their address when others are added; none is erased.
    dialog.resource = &found->second;
    // Taken only once the resource is found, so a failed look-up leaves the answer for the next
    // dialog.
    if (!Answers().empty()) {
      answer = Answers().front();
      Answers().pop_front();
      scripted = true;
    }
  }
  // The order matters: the window class is registered only for a dialog that will really appear.
  const bool shown = !scripted && !Headless() && RegisterDialogClass();
  dialog.proc = proc;
  // Gives each control an entry, which is how SetDlgItemTextA later tells a known id from an
  // unknown one.
  for (const DialogControl& control : dialog.resource->controls) dialog.texts[control.id] = control.text;
  RECT frame{0, 0, PixelsX(dialog.resource->width), PixelsY(dialog.resource->height)};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // Grows the client size by the caption and borders, so that the area inside matches the bitmap
  // Paint makes.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  if (shown) {
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    dialog.window =
        CreateWindowExA(0, kClassName, dialog.resource->caption.c_str(), style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                        (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, owner, nullptr, nullptr, nullptr);
  } else {
    // Even a dialog nobody sees needs a handle, since the procedure is called with it and Find
    // searches by it. This window is never passed to ShowWindow.
    dialog.window = CreateWindowExA(0, "STATIC", dialog.resource->caption.c_str(), WS_POPUP, 0, 0, 1, 1, owner, nullptr,
                                    nullptr, nullptr);
  }
  if (dialog.window == nullptr) return -1;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Must precede WM_INITDIALOG, during which the procedure may already call SetDlgItemTextA or
    // EndDialog on this handle.
    Open().push_back(&dialog);
  }
  proc(dialog.window, WM_INITDIALOG, 0, initParam);
  if (scripted) {
    // The procedure may have ended the dialog during WM_INITDIALOG; the answer is then used up
    // without being played.
    if (!dialog.ended) {
      const int edit = FirstEdit(*dialog.resource);
      // Replaces the initial text instead of adding to it, and does so before the button press
      // that makes the procedure read it.
      if (edit != 0) dialog.texts[edit] = answer.text;
      Press(dialog, answer.button);
    }
  } else if (!shown) {
    if (!dialog.ended) Press(dialog, IDCANCEL);  // nobody can answer: as if closed
  } else {
    ShowWindow(dialog.window, SW_SHOWNORMAL);
    Paint(dialog);
    MSG msg;
    // The second condition stops the loop when the window is destroyed without EndDialog, since
    // nothing could end the dialog after that.
    while (!dialog.ended && IsWindow(dialog.window)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // the thread's loop sees it too
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Removes by address, not by taking the last entry, and before DestroyWindow, so messages sent
    // during destruction no longer reach this dialog.
    Open().erase(std::remove(Open().begin(), Open().end(), &dialog), Open().end());
  }
  DestroyWindow(dialog.window);
  // Answers 0 when the loop stopped without EndDialog, for example on a quit message.
  return dialog.ended ? dialog.result : 0;
}

BOOL EndDialog(HWND window, INT_PTR result) {
  OpenDialog* dialog = Find(window);
  if (dialog == nullptr) return FALSE;
  // Only sets the mark: the window stays until the procedure has returned and DialogBoxParamA sees
  // it.
  dialog->ended = true;
  dialog->result = result;
  return TRUE;
}

UINT GetDlgItemTextA(HWND window, int id, LPSTR buffer, int maxCount) {
  OpenDialog* dialog = Find(window);
  if (dialog == nullptr || buffer == nullptr || maxCount <= 0) return 0;
  auto found = dialog->texts.find(id);
  if (found == dialog->texts.end()) {
    buffer[0] = '\0';
    return 0;
  }
  // Leaves room for the terminating zero: with maxCount 4, "abcdef" gives "abc" and the answer 3.
  const size_t count = std::min(found->second.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, found->second.data(), count);
  buffer[count] = '\0';
  return static_cast<UINT>(count);
}

BOOL SetDlgItemTextA(HWND window, int id, LPCSTR text) {
  OpenDialog* dialog = Find(window);
  // Unknown ids are refused here, because the assignment below would otherwise create an entry for
  // them.
  if (dialog == nullptr || dialog->texts.find(id) == dialog->texts.end()) return FALSE;
  dialog->texts[id] = text != nullptr ? text : "";
  // During WM_INITDIALOG the window is not shown yet; DialogBoxParamA paints the finished texts
  // afterwards.
  if (IsWindowVisible(dialog->window)) Paint(*dialog);
  return TRUE;
}
