// Test support for the window layer: a window manager slow to map windows, as one on a loaded
// machine can be. Only test programs link it.
#pragma once

#include <memory>
#include <string>

namespace platform::testing {

// On the named X display it takes every window's map request and holds it until Release, which
// maps them all and leaves the display with no manager. Its own connection and thread; from any
// thread.
class SlowWindowManager {
 public:
  // What it does with a window whose map it holds, besides holding it.
  enum class Look {
    // Nothing more: the display shows no manager's name.
    HoldsOnly,
    // As a manager held up by a load does once it runs again, still before the map: it names
    // itself on the root (_NET_SUPPORTING_WM_CHECK) and writes back the window's _NET_WM_STATE
    // as the window asked it (none, if the window wrote none) as it takes the window up.
    TakesUpState,
  };
  SlowWindowManager();
  ~SlowWindowManager();
  SlowWindowManager(const SlowWindowManager&) = delete;
  SlowWindowManager& operator=(const SlowWindowManager&) = delete;
  // False when the display cannot be opened or another manager has it.
  bool Start(const std::string& display, Look look = Look::HoldsOnly);
  // Map requests held so far.
  int Held() const;
  void Release();

 private:
  struct Holding;
  std::unique_ptr<Holding> m_Holding;
};

}  // namespace platform::testing
