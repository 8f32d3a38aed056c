#include "platform/window/Ime.h"

#include <map>
#include <mutex>

#include "platform/window/Window.h"

namespace {

struct ImeState {
  std::mutex lock;
  std::map<HWND, HIMC> contexts;
  uintptr_t next = 0x20010;
};

ImeState& State() {
  static ImeState* state = new ImeState;
  return *state;
}

// A window not seen before owns a fresh default context.
HIMC& ContextOf(ImeState& s, HWND window) {
  auto it = s.contexts.find(window);
  if (it == s.contexts.end()) {
    it = s.contexts.emplace(window, reinterpret_cast<HIMC>(s.next)).first;
    s.next += 4;
  }
  return it->second;
}

}  // namespace

HIMC ImmAssociateContext(HWND window, HIMC context) {
  if (!IsWindow(window)) return nullptr;
  ImeState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  HIMC& slot = ContextOf(s, window);
  HIMC previous = slot;
  slot = context;
  return previous;
}

HIMC ImmGetContext(HWND window) {
  if (!IsWindow(window)) return nullptr;
  ImeState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return ContextOf(s, window);
}

BOOL ImmReleaseContext(HWND window, HIMC) { return IsWindow(window); }
