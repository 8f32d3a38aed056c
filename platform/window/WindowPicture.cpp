// The picture drawn into a window's real window: scaled with its aspect kept into the size the
// X server really gives it, through a renderer or the window's own surface, and the mouse mapped
// back. Where the window is and what mode it is in are WindowPlacement.cpp's and DisplaySwitch's.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/window/DisplayCall.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/server/RealWindow.h"

namespace platform {
using namespace windowing;

bool MapWindowToPicture(int realWidth, int realHeight, int x, int y, int* px, int* py) {
  if (realWidth <= 0 || realHeight <= 0) return false;
  RECT r = PictureRectInWindow(realWidth, realHeight);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  *px = static_cast<int>((static_cast<int64_t>(x - r.left) * kPictureWidth) / w);
  *py = static_cast<int>((static_cast<int64_t>(y - r.top) * kPictureHeight) / h);
  if (x < r.left) *px = -1 - static_cast<int>((static_cast<int64_t>(r.left - x - 1) * kPictureWidth) / w);
  if (y < r.top) *py = -1 - static_cast<int>((static_cast<int64_t>(r.top - y - 1) * kPictureHeight) / h);
  return true;
}

RECT PictureRectInWindow(int realWidth, int realHeight) {
  RECT r{0, 0, 0, 0};
  if (realWidth <= 0 || realHeight <= 0) return r;
  // Largest 4:3 rectangle that fits, centred.
  int w = realWidth, h = realHeight;
  if (static_cast<int64_t>(w) * kPictureHeight > static_cast<int64_t>(h) * kPictureWidth)
    w = static_cast<int>(static_cast<int64_t>(h) * kPictureWidth / kPictureHeight);
  else
    h = static_cast<int>(static_cast<int64_t>(w) * kPictureHeight / kPictureWidth);
  r.left = (realWidth - w) / 2;
  r.top = (realHeight - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

bool GetRealWindowSize(HWND window, int* width, int* height) {
  auto w = Find(window);
  if (!w) return false;
  State& s = S();
  Lock guard(s.lock);
  if (w->forcedWidth > 0 && w->forcedHeight > 0) {
    *width = w->forcedWidth;
    *height = w->forcedHeight;
    return true;
  }
  if (w->sdl != nullptr && OnSdlThread() && !(w->placePending & kPlaceSize)) {
    SDL_GetWindowSize(w->sdl, width, height);
    if (*width > 0 && *height > 0) return true;
  }
  int ox, oy;
  ClientOf(*w, &ox, &oy, width, height);
  return true;
}

namespace {

bool RendererIsOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::strncmp(info.name, "opengl", 6) == 0;
}

// Whether SDL's renderer draws in hardware. An OpenGL renderer says it is accelerated even on a
// software OpenGL, so its own name decides.
bool RendererIsHardware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) return false;
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return true;
  constexpr unsigned kGlRenderer = 0x1F01;  // the glGetString name of the renderer
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (name == nullptr) return true;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, software) != nullptr) return false;
  return true;
}

// Called with the state lock held, on the SDL thread, at the window's first picture.
void ChoosePresentPath(Wnd& w, PresentPath path) {
  if (path == PresentPath::Automatic || path == PresentPath::Renderer) {
    // A renderer that needs another kind of window makes it anew and shows it again if SDL saw
    // the old one shown, waiting for the manager's map without end: it is shown here instead.
    if (!(SDL_GetWindowFlags(w.sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL))) SDL_HideWindow(w.sdl);
    w.renderer = SDL_CreateRenderer(w.sdl, -1, 0);
    if (path == PresentPath::Automatic)
      path = w.renderer != nullptr && RendererIsHardware(w.renderer) ? PresentPath::Renderer
                                                                      : PresentPath::WindowSurface;
  }
  if (path == PresentPath::WindowSurface) {
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    w.renderer = nullptr;
    // The window's own framebuffer, not one SDL would build on a renderer again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(w.sdl) == nullptr) path = PresentPath::SoftwareRenderer;
  }
  if (path == PresentPath::SoftwareRenderer) w.renderer = SDL_CreateRenderer(w.sdl, -1, SDL_RENDERER_SOFTWARE);
  w.presentPath = path;
  // A renderer may have made the real window anew, shown only if SDL had seen the old one shown:
  // a manager may still hold the old one's map.
  PaintBlackOnResize(w.sdl);
  if (w.visible && (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_HIDDEN)) ShowOnServer(w.sdl);
}

// The picture blitted into the window's surface, scaled with its aspect kept, black bars
// around; false when the surface is gone (the caller falls back to the software renderer). A real
// size ({0, 0}: the surface's) is the part of the window the server really has, at the top-left of
// the surface SDL sized by its own idea: the picture is fitted into that part.
bool ShowOnSurface(Wnd& w, const void* pixels, int width, int height, int pitch, SIZE real) {
  SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
  if (target == nullptr) return false;
  const int areaW = real.cx > 0 ? std::min(target->w, static_cast<int>(real.cx)) : target->w;
  const int areaH = real.cy > 0 ? std::min(target->h, static_cast<int>(real.cy)) : target->h;
  RECT r = PictureRectInWindow(areaW, areaH);
  SDL_Rect picture{r.left, r.top, r.right - r.left, r.bottom - r.top};
  const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
  // Only the bars: the picture covers the rest.
  const SDL_Rect bars[4] = {{0, 0, target->w, picture.y},
                            {0, picture.y + picture.h, target->w, target->h - picture.y - picture.h},
                            {0, picture.y, picture.x, picture.h},
                            {picture.x + picture.w, picture.y, target->w - picture.x - picture.w, picture.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
  if (pixels != nullptr && width > 0 && height > 0 && picture.w > 0 && picture.h > 0) {
    SDL_Surface* frame =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), width, height, 32, pitch, SDL_PIXELFORMAT_RGB888);
    if (frame != nullptr) {
      if (picture.w == width && picture.h == height) SDL_BlitSurface(frame, nullptr, target, &picture);
      else SDL_BlitScaled(frame, nullptr, target, &picture);
      SDL_FreeSurface(frame);
    }
  }
  if (w.readBack && target->w > 0 && target->h > 0) {
    w.shown.resize(static_cast<size_t>(target->w) * target->h);
    if (SDL_ConvertPixels(target->w, target->h, target->format->format, target->pixels, target->pitch,
                          SDL_PIXELFORMAT_RGB888, w.shown.data(), target->w * 4) == 0) {
      w.shownWidth = target->w;
      w.shownHeight = target->h;
    } else {
      w.shown.clear();
      w.shownWidth = w.shownHeight = 0;
    }
  }
  SDL_UpdateWindowSurface(w.sdl);
  return true;
}

// The picture drawn through the window's renderer, scaled with its aspect kept; into the real
// size, as on the surface, where SDL believes another.
void Render(Wnd& window, const void* pixels, int width, int height, int pitch, SIZE real) {
  Wnd* const w = &window;
  if (pixels != nullptr && width > 0 && height > 0) {
    int tw = 0, th = 0;
    if (w->texture != nullptr) SDL_QueryTexture(w->texture, nullptr, nullptr, &tw, &th);
    if (w->texture == nullptr || tw != width || th != height) {
      if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
      // X8R8G8B8: the top byte is not alpha, so the format that ignores it.
      w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (w->texture != nullptr) SDL_UpdateTexture(w->texture, nullptr, pixels, pitch);
  }
  int rw = 0, rh = 0;
  SDL_GetRendererOutputSize(w->renderer, &rw, &rh);
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  if (w->texture != nullptr) {
    const int areaW = real.cx > 0 ? std::min(rw, static_cast<int>(real.cx)) : rw;
    const int areaH = real.cy > 0 ? std::min(rh, static_cast<int>(real.cy)) : rh;
    // An OpenGL renderer counts rows up from the bottom of the height it believes: the real
    // window's top is that far down its picture.
    const int areaTop = real.cy > 0 && RendererIsOpenGl(w->renderer) ? std::max(0, rh - static_cast<int>(real.cy)) : 0;
    RECT r = PictureRectInWindow(areaW, areaH);
    SDL_Rect dst{r.left, areaTop + r.top, r.right - r.left, r.bottom - r.top};
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
  }
  // Read before presenting: after it, an accelerated renderer's back buffer is undefined.
  if (w->readBack && rw > 0 && rh > 0) {
    w->shown.resize(static_cast<size_t>(rw) * rh);
    if (SDL_RenderReadPixels(w->renderer, nullptr, SDL_PIXELFORMAT_RGB888, w->shown.data(), rw * 4) == 0) {
      w->shownWidth = rw;
      w->shownHeight = rh;
    } else {
      w->shown.clear();
      w->shownWidth = w->shownHeight = 0;
    }
  }
  SDL_RenderPresent(w->renderer);
}

}  // namespace

bool ShowPicture(HWND window, const void* pixels, int width, int height, int pitch) {
  auto w = Find(window);
  if (!w) return false;
  if (w->sdl == nullptr || !OnSdlThread()) return true;
  State& s = S();
  Lock guard(s.lock);
  if (s.dummyDriver) return true;
  if (w->presentPath == PresentPath::Automatic) WhileDisplayLives([&] { ChoosePresentPath(*w, s.forcedPresentPath); });
  TakePendingPlace(*w);
  SIZE real{0, 0};
  if (!w->displaySwitch.MayShow(*w, &real)) return true;
  w->displaySwitch.TakeShowAgain();
  if (w->presentPath == PresentPath::WindowSurface) {
    // The window's surface is made anew at each resize: the picture is kept to show again.
    if (pixels == nullptr) {
      pixels = w->displaySwitch.Kept(&width, &height).data();
      pitch = width * 4;
    }
    w->displaySwitch.Keep(pixels, width, height, pitch);
    bool shown = false;
    if (!WhileDisplayLives([&] { shown = ShowOnSurface(*w, pixels, width, height, pitch, real); }) || shown) return true;
    WhileDisplayLives([&] { ChoosePresentPath(*w, PresentPath::SoftwareRenderer); });
  }
  if (w->renderer == nullptr) return true;
  WhileDisplayLives([&] { Render(*w, pixels, width, height, pitch, real); });
  return true;
}

}  // namespace platform
