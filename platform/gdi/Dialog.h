// Modal dialogs from the program's own dialog resources: a small window with push buttons and
// edit boxes, driven through a dialog procedure as the system drives one. The program
// registers each resource it carries by number. On a desktop the dialog is a real window that
// takes typing (the keys of paths: letters, digits and signs) and clicks; headless
// (VELMORA_HEADLESS set, or the dummy video driver) it answers as if closed, unless a test has
// queued what the user does.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/Types.h"

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_INITDIALOG 0x0110u
#define BN_CLICKED 0

// -1 when the resource is missing, else the result EndDialog was given.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
// Copies at most maxCount - 1 bytes of the control's text and a terminating zero; answers the
// bytes copied (0 for a control that does not exist).
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);

namespace platform {

enum class DialogControlKind { kButton, kDefaultButton, kEdit };

// Positions and sizes in dialog units (a quarter of the font's average width, an eighth of
// its height).
struct DialogControl {
  int id;
  DialogControlKind kind;
  std::string text;  // Shift-JIS
  int x, y, width, height;
};

struct DialogResource {
  std::string caption;  // Shift-JIS
  int width, height;
  std::vector<DialogControl> controls;
};

// Not thread-safe: registered once at program start.
void RegisterDialogResource(int id, const DialogResource& resource);

namespace testing {

// What the user does in the next dialog opened: the text typed into its first edit box, then
// the button pressed (IDCANCEL also stands for the close box and Escape). No window is made.
void QueueDialogAnswer(const std::string& editText, int button);

}  // namespace testing
}  // namespace platform
