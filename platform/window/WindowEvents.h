// What the window layer tells the layers above it about its windows and the display, without
// knowing who listens (the Direct3D device loses itself when its full-screen window is
// minimised, for one).
#pragma once

#include <functional>

#include "platform/kernel/Types.h"

namespace platform {

struct WindowEvent {
  enum Kind {
    kMinimized,           // the window went to the task bar
    kRestored,            // the user brought it back (restore or maximise); leaving full screen,
                          // which shows it normally for a moment, is not this
    kDesktopModeChanged,  // the display's size or depth changed (window is null)
  };
  Kind kind = kMinimized;
  HWND window = nullptr;
  bool fullScreen = false;  // kMinimized: the window was full screen
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

// Handlers run on the thread whose call caused the event, outside the window layer's lock, and
// must neither subscribe nor unsubscribe. The token (never 0) ends the subscription.
int SubscribeWindowEvents(WindowEventHandler handler);
// Once this returns the handler is not running and never runs again.
void UnsubscribeWindowEvents(int token);
// Tells every subscriber; the window layer calls it, and tests stand in for it.
void PublishWindowEvent(const WindowEvent& event);

}  // namespace platform
