// Hands a finished frame to a window. Every renderer (the software Direct3D device, the GDI
// screen) presents through here, so the window decides scaling and tests can read frames back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform {

// How a window shows its frames: through SDL's default renderer, through SDL's software
// renderer, or copied straight into the window's own surface (scaled by a blit). Automatic takes
// the default renderer when it draws in hardware, else the window's surface: a renderer on a
// software OpenGL (no GPU, a virtual display, a remote desktop) costs many times the copy.
enum class PresentPath { Automatic, Renderer, SoftwareRenderer, WindowSurface };

// pixels: width x height X8R8G8B8 (little-endian 32-bit words), rows pitch bytes apart.
// Answers false for a bad size; a window the layer does not know only records the frame.
bool PresentFrame(HWND window, const void* pixels, int width, int height, int pitch);

struct PresentedFrame {
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // tightly packed rows; empty unless frames are captured
  uint64_t serial = 0;           // counts presents since start
};

// A picture another layer shows in a window between the program's own presents (the movie's
// video window): OnPump runs on the thread that added the hook, at each of its message pumps,
// outside the window tables' lock, so it may present.
class PumpHook {
 public:
  virtual void OnPump() = 0;

 protected:
  ~PumpHook() = default;
};
void AddPumpHook(PumpHook* hook);
// Once it returns the hook is not running and will not run again.
void RemovePumpHook(PumpHook* hook);

// The last frame presented (serial 0 when none yet), for an input script's dumps and the tests.
// Its pixels are copied only while frames are captured (off by default: the product pays nothing
// for read-back).
PresentedFrame GetLastPresentedFrame();
void CapturePresentedFrames(bool on);

}  // namespace platform
