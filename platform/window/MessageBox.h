// Message boxes. On a desktop they are real dialogs; headless (VELMORA_HEADLESS set, or no X
// server taking a connection) they are recorded instead and answer their default button, so
// tests can read what a user would have been told. VELMORA_MESSAGEBOX_LOG names a file that also receives
// each recorded box, for tests that run a program as a separate process.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/Types.h"

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
// Default button.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
// Modality and placement: accepted, no effect here.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// text and caption are Shift-JIS. Answers the button chosen; closing the box answers the
// cancelling button (or the only one). A close signal the program takes while the box is up
// (CatchCloseSignals) answers its default button, and the box goes; the box never outlives the
// program, however the program ends. The X server going while the box is up ends the box, which
// is then recorded and answers its default button, as a headless one.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform {

struct RecordedMessageBox {
  std::string caption;  // Shift-JIS, as passed
  std::string text;
  UINT type = 0;
  int answer = 0;
};

// Test seam: the boxes recorded by this process so far, oldest first.
std::vector<RecordedMessageBox> GetRecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// Reads back a VELMORA_MESSAGEBOX_LOG file (texts become Shift-JIS again). One line a box:
// type in hex, answer, caption, text, separated by tabs; \\, \t, \n and \r escaped.
std::vector<RecordedMessageBox> ReadMessageBoxLog(const std::string& path);

// Whether the calling thread's last message box reached the user as a dialog (false when it was
// only recorded: headless, or no dialog could be shown), so a program can tell them elsewhere.
bool LastMessageBoxWasShown();

namespace windowing {
// The close signals' part, safe in a signal handler: a box up now is answered as its default
// button.
void AnswerShownMessageBox();
}  // namespace windowing

}  // namespace platform
