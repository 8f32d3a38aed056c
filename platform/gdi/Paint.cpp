/*
 * Brackets one round of painting. BeginPaint takes the window's waiting area and registers a fresh
 * window context, whose handle travels in the PAINTSTRUCT. EndPaint looks that context up again,
 * shows what was drawn through it and removes it.
 */
#include "platform/gdi/Paint.h"

#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/WindowFrame.h"
#include "platform/window/Window.h"

using namespace platform::gdi;

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (paint == nullptr || !IsWindow(window)) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  platform::TakeUpdateRect(window, &paint->rcPaint);
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  auto context = std::make_unique<DeviceContext>();
  context->type = DeviceContext::Type::kWindow;
  context->window = window;
  paint->hdc = ToDcHandle(AddContext(std::move(context)));
  return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DeviceContext* context = FindContext(ToKey(paint->hdc));
  // The handle must belong to a window context of this very window; otherwise nothing is shown or
  // freed.
  if (context == nullptr || context->type != DeviceContext::Type::kWindow || context->window != window) return FALSE;
  // Must precede the removal, since it reads the context's window and drawn flag.
  PresentIfDrawn(context);
  RemoveContext(ToKey(paint->hdc));
  return TRUE;
}
