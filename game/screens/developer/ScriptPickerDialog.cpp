/*
 * Copies the typed script list into a shared buffer and reports the choice as the dialog's result,
 * 1 for play and 0 for cancel. Registration has to come before the dialog is opened by its number.
 */
#include "game/screens/developer/ScriptPickerDialog.h"

#include "game/shell/GameMain.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

char g_ScriptPickerText[kScriptPickerTextSize];

INT_PTR ScriptPickerDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wParam)) {
    case IDOK:
      // The size passed includes the terminating zero, so longer text is cut to 8191 characters.
      GetDlgItemTextA(window, kScriptPickerEditId, g_ScriptPickerText, static_cast<int>(kScriptPickerTextSize));
      EndDialog(window, 1);
      return 1;
    case IDCANCEL:
      // The buffer is left as it was, so only a result of 1 means new text.
      EndDialog(window, 0);
      return 1;
    default:
      return 0;
  }
}

void RegisterScriptPickerDialog() {
  using platform::DialogControlKind;
  platform::DialogResource resource;
  resource.caption = "再生スクリプト指定";
  resource.width = 186;
  resource.height = 148;
  resource.controls = {
      {IDOK, DialogControlKind::kDefaultButton, "再生", 39, 127, 50, 14},
      {IDCANCEL, DialogControlKind::kButton, "キャンセル", 96, 127, 50, 14},
      {kScriptPickerEditId, DialogControlKind::kEdit, "", 7, 7, 172, 111},
  };
  platform::RegisterDialogResource(kScriptPickerDialogId, resource);
  CGameMain::SetScriptPicker(ScriptPickerDialogProc, g_ScriptPickerText, kScriptPickerTextSize);
}
