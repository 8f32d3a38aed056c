// A window's switch between its framed place and full screen, or to a place the program gave it:
// from the request until the X server has the window where SDL has it, at a size its mode allows.
// Meanwhile a picture would land unscaled, cut or at a passing place, so none is drawn and the
// server shows the window's blank. The last picture is shown again the moment the switch settles,
// as the program may be busy a while after a mode change; and no switch hides the picture longer
// than a moment, whatever the window manager does: after that the picture shows scaled into the
// size the window really has.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/Types.h"

struct SDL_Rect;

namespace platform::windowing {

struct Wnd;

class DisplaySwitch {
 public:
  // Under the lock, on the SDL thread, as the window's mode or place is asked of SDL: the window
  // shows a blank from now on, until the switch settles.
  void Begin(Wnd& w);
  // Under the lock, on the SDL thread: whether the window may show a picture now. A switch under
  // way ends here once the window has settled (the pointer is then read again), or once it has
  // hidden the picture for the bound; `real` is then the size the X server really gives the
  // window where SDL believes another ({0, 0}: SDL's size is the real one). A full-screen window
  // that has lost its monitor's size (the manager shrank it) hides it too, as briefly; with no
  // manager on the screen the window takes its monitor itself.
  bool MayShow(Wnd& w, SIZE* real = nullptr);
  bool Switching() const { return switching_; }
  // The program's last picture (X8R8G8B8), kept where the window has no copy of its own to show
  // again at a new size (its surface is made anew when it is resized).
  void Keep(const void* pixels, int width, int height, int pitch);
  // The kept picture, for showing again; empty when none is kept.
  const std::vector<uint32_t>& Kept(int* width, int* height) const;
  // Once a switch has ended, whether its window still has to show its last picture again (once).
  bool TakeShowAgain();

 private:
  bool switching_ = false;
  bool showAgain_ = false;
  uint32_t hiddenSince_ = 0;  // SDL's ticks when the picture was first held back; 0 while shown
  std::vector<uint32_t> kept_;
  int keptWidth_ = 0;
  int keptHeight_ = 0;
};

// Under the lock, on the SDL thread, each pump: every window's pending place is taken and its
// switch followed; a window whose switch has ended shows its last picture again.
void FollowSwitches();
// On the SDL thread, without the lock, right after a full-screen switch was asked of SDL: the
// switch is waited for (SDL reading the server's notices) for at most its bound, and the last
// picture shown again at the new size, as the program's own next one may be a while coming.
void ShowAgainOnceSwitched(HWND window);
// Under the lock, on the SDL thread, once no switch is under way: SDL's idea of the window's size
// is given the size the X server really has, where they differ. A manager may answer a resize
// with a notice of a size the window no longer has (a tiling one tells the full screen's size as
// it gives the window its tile), and the picture is drawn into the size SDL believes. True when
// SDL's idea changed: the last picture is then to be shown again.
bool FollowServerSize(Wnd& w);
// Under the lock, on the SDL thread: the window moved or changed size under a still pointer, so
// the cursor is read again from the real pointer (a test's injected pointer stays where it was
// put).
void RefreshPointer(Wnd& w);
// The monitor SDL knows that holds the point on the screen, else the first.
SDL_Rect MonitorAt(int x, int y);

}  // namespace platform::windowing
