// Read through a connection of its own, so a test can sample what a person sees while the
// program's own thread presents and switches modes.
#include "platform/window/testing/ScreenCapture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace platform::testing {

// Copies the whole root window into `pixels` as 0xRRGGBB, row by row from the top, `width` pixels
// to a row. The outputs are written only once the image has arrived, so on false they keep their
// old contents.
bool CaptureScreen(std::vector<uint32_t>* pixels, int* width, int* height) {
  if (pixels == nullptr || width == nullptr || height == nullptr || std::getenv("DISPLAY") == nullptr) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const ::Window root = DefaultRootWindow(display);
  const int screen = DefaultScreen(display);
  // Xlib takes these sizes from the data sent when a connection opens; opening a new one for each
  // capture gives the size of that moment.
  const int w = DisplayWidth(display, screen), h = DisplayHeight(display, screen);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  bool ok = false;
  if (image != nullptr) {
    pixels->resize(static_cast<size_t>(w) * h);
    // Pixels that already lie in memory as little-endian 0xRRGGBB can be copied by whole rows,
    // which spares an XGetPixel call for each.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < h; ++y) {
      uint32_t* row = pixels->data() + static_cast<size_t>(y) * w;
      if (direct) {
        // Source rows are stepped by bytes_per_line, since the image may pad them, while the rows
        // of `pixels` are packed.
        std::memcpy(row, image->data + static_cast<size_t>(y) * image->bytes_per_line, static_cast<size_t>(w) * 4);
        // The top byte carries no colour and may hold anything; clearing it lets pixels be
        // compared as plain numbers.
        for (int x = 0; x < w; ++x) row[x] &= 0xFFFFFF;
        continue;
      }
      // Another visual: the channels by their masks.
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        // Scales one channel to 0..255. With mask 0xF800 the shift is 11 and the maximum 31, so a
        // stored 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255. The zero test keeps the shift
        // loop from running without end.
        auto channel = [p](unsigned long mask) {
          if (mask == 0) return 0u;
          unsigned shift = 0;
          while (((mask >> shift) & 1) == 0) ++shift;
          const unsigned long max = mask >> shift;
          return static_cast<unsigned>(((p & mask) >> shift) * 255 / max);
        };
        row[x] = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
      }
    }
    *width = w;
    *height = h;
    ok = true;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return ok;
}

bool PaintScreenRoot(uint32_t rgb) {
  if (std::getenv("DISPLAY") == nullptr) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Visual* visual = DefaultVisual(display, DefaultScreen(display));
  // The colour in the visual's own channels.
  auto channel = [](unsigned value, unsigned long mask) {
    // The reverse of the scaling in CaptureScreen: 128 under mask 0xF800 gives 128 * 31 / 255 =
    // 15, shifted to 0x7800. Narrow channels round down, so a captured colour may differ slightly
    // from the one painted.
    if (mask == 0) return 0ul;
    unsigned shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return ((static_cast<unsigned long>(value) * (mask >> shift) / 255) << shift) & mask;
  };
  const unsigned long pixel = channel((rgb >> 16) & 0xFF, visual->red_mask) |
                              channel((rgb >> 8) & 0xFF, visual->green_mask) | channel(rgb & 0xFF, visual->blue_mask);
  const ::Window root = DefaultRootWindow(display);
  // Setting the background changes nothing on the screen by itself; XClearWindow then paints it
  // wherever no other window covers the root.
  XSetWindowBackground(display, root, pixel);
  XClearWindow(display, root);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// With `left` true, the root names a supporting window, a list of supported atoms and an active
// window, though no manager runs behind them; with false, those three properties are deleted,
// which does nothing where they are absent.
bool LeaveGoneManagersNames(bool left) {
  if (std::getenv("DISPLAY") == nullptr) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const ::Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
             supported = XInternAtom(display, "_NET_SUPPORTED", False),
             active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  if (left) {
    // The manager's own window, kept once this connection closes, as the gone manager's would be
    // until the server noticed.
    XSetCloseDownMode(display, RetainPermanent);
    // Never mapped and placed off the screen, so it cannot show up in a capture; it only gives the
    // properties the id of an existing window.
    const ::Window own = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom names[] = {XInternAtom(display, "_NET_WM_STATE", False),
                          XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False), active, check};
    XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
    XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(names),
                    4);
    XChangeProperty(display, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
  } else {
    for (const Atom name : {check, supported, active}) XDeleteProperty(display, root, name);
  }
  // Waits until the server has carried out the requests, so the caller can rely on the new
  // properties as soon as this returns.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace platform::testing
