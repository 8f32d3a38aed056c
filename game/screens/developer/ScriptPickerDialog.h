// The viewer mode's script-playback dialog (resource 101): an edit box in which a person lists
// the scripts to play, one path per line, "//" comments allowed; "再生" hands the text over in
// g_ScriptPickerText, "キャンセル" or closing the dialog ends the program.
#pragma once

#include <cstddef>

#include "platform/gdi/Dialog.h"

constexpr int kScriptPickerDialogId = 101;
constexpr int kScriptPickerEditId = 1001;
constexpr size_t kScriptPickerTextSize = 8192;  // 8191 characters and the terminating zero

extern char g_ScriptPickerText[kScriptPickerTextSize];

INT_PTR ScriptPickerDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers resource 101 with the platform and hands the procedure and its buffer to the game
// object; the program calls it once at start.
void RegisterScriptPickerDialog();
