// Test seam of the window layer, in the test library: only test programs link it (the play-test
// hooks are read by
// the pump itself: VELMORA_TEST_QUIT_AFTER_FRAMES, and VELMORA_TEST_INPUT naming a script of
// "frame key vk 0|1", "frame move x y", "frame button 0|1|2 0|1 x y", "frame wheel notches",
// "frame dump file.ppm|file.png", "frame close", "frame every n key vk...|click x y..." (a tap
// every n frames, of each key or point in turn, until the next such line or the script's end)
// and "wait text" lines, frames counted by the application thread's pumps; after a wait, from
// the frame a log or trace line holding its text came).
// Injected input goes through the same translation as SDL's events, on the thread that owns
// the window, at its next message pump. Positions are in the real window's pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"
#include "platform/window/Present.h"

namespace platform::testing {

enum MouseButton { kLeft = 0, kRight = 1, kMiddle = 2 };

void InjectKey(HWND window, int virtualKey, bool down);
void InjectMouseMove(HWND window, int x, int y);
void InjectMouseButton(HWND window, MouseButton button, bool down, int x, int y);
// A notice of the real pointer's motion, at a place in the window, as SDL hands one on from the X
// server: it may be older than the window's place on the server.
void DeliverPointerNotice(HWND window, int x, int y);
// notches > 0: away from the user (delta +120 each).
void InjectWheel(HWND window, int notches);
// The mouse leaves the window.
void InjectMouseLeave(HWND window);
// The user's close button.
void InjectClose(HWND window);
// The window manager's minimise / maximise / restore and focus changes.
void InjectMinimize(HWND window);
void InjectMaximize(HWND window);
void InjectRestore(HWND window);
// The window manager takes a full-screen window out of full screen by itself.
void InjectLeaveFullScreen(HWND window);
void InjectFocus(HWND window, bool gained);
// Pretend a window manager now holds the window in this state, told as the X server tells a
// change of it (managed false: no manager, SDL's own flags count again).
void SetManagerState(HWND window, bool managed, bool fullScreen, bool maximized);

// The desktop input method, as SDL reports it: the composition string is now `utf8` with its
// cursor before character `cursor` (an empty string ends the composition without a result),
// or the input method committed `utf8`. Dropped unless the window's context is open.
void InjectImeComposition(HWND window, const std::string& utf8, int cursor);
void InjectImeCommit(HWND window, const std::string& utf8);
// Whether SDL is asked to take text from the input method (some attached context is open).
bool IsTextInputOn();

// Pretend the real window is w x h pixels (0, 0: back to its real size).
void SetRealWindowSize(HWND window, int width, int height);
// Resizes the real window as the user would, on the thread that owns it: the program's client
// area stays and the picture is scaled into the new size. False without a real display.
bool ResizeRealWindow(HWND window, int width, int height);
// The path windows made from now on present through (Automatic: the product's own choice), and
// the path a window took at its first shown picture (Automatic before it).
void SetPresentPath(PresentPath path);
PresentPath GetPresentPath(HWND window);
// While on, each picture the window shows is read back from its real window (X8R8G8B8 words,
// rows tightly packed) for ReadShownPixels; off by default, so showing pays nothing for it.
void CaptureShownPixels(HWND window, bool on);
// False when nothing was read back since capture began.
bool ReadShownPixels(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);
// Desktop colour depth answered to the program (32 by default).
void SetDesktopBitsPerPixel(int bits);
// Desktop size and refresh rate answered to the program; 0 returns to the display's own.
void SetDesktopSize(int width, int height, int refreshRate);
void SetSwapMouseButtons(bool swapped);
// Clears keyboard and mouse state.
void ResetInputState();
// A key's state as the keyboard table reads it, set without a window (the headless game host).
void SetKeyState(int virtualKey, bool down);
// ShowCursor's display counter, read without changing it, and the shape SetCursor last set.
int CursorDisplayCount();
HCURSOR CurrentCursor();
// Number of windows that exist (tests check for leaks).
int WindowCount();
// Presented frames are copied for GetLastPresentedFrame only while on (off by default: the
// product pays nothing for read-back).
void CaptureFrames(bool on);
// Whether the display is in a changed (full screen) mode, and that mode's size and depth.
bool IsDisplayChanged(int* width = nullptr, int* height = nullptr, int* bits = nullptr);
// SDL's X connection cut on our side, as the server's end leaves it, with nothing read or
// written on it; false when there is none yet. (The real program loses its display so through
// the preloaded library of testing/preload, which its play tests alone load.)
bool HangUpDisplay();

}  // namespace platform::testing
