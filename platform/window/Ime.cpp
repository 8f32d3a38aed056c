/*
 * Keeps input-method contexts for windows and turns raw text events into composition messages. One
 * store behind one lock maps windows to context handles and handles to contexts. TranslateIme
 * first updates the window's context, then sends messages whose handlers can read it back through
 * ImmGetCompositionStringA. The lock is not recursive, so it is let go before any message is sent
 * and before SyncTextInput, which takes it again. Opening, closing or attaching a context ends in
 * SyncTextInput, which switches SDL's text input to match.
 */
#include "platform/window/Ime.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/text/Cp932.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace {

struct Context {
  bool open = false;
  bool composing = false;
  std::string composition;  // Shift-JIS
  LONG cursor = 0;          // byte offset in the composition
  std::string result;       // the last committed string, Shift-JIS
  COMPOSITIONFORM form{};
};

struct ImeState {
  std::mutex lock;
  std::map<HWND, HIMC> attached;
  std::map<HIMC, Context> contexts;
  uintptr_t next = 0x20010;
};

// Allocated once and never freed, so it stays usable while static objects are destroyed at exit.
ImeState& Store() {
  static ImeState* state = new ImeState;
  return *state;
}

// A window not seen before owns a fresh default context.
HIMC& AttachedTo(ImeState& s, HWND window) {
  auto it = s.attached.find(window);
  // An entry holding null is a detached window, not a new one: it is found here and gets no fresh
  // context.
  if (it == s.attached.end()) {
    // Handles are just numbers used as map keys, never dereferenced: 0x20010, then 0x20014, and so
    // on.
    auto made = reinterpret_cast<HIMC>(s.next);
    s.next += 4;
    s.contexts.emplace(made, Context{});
    it = s.attached.emplace(window, made).first;
  }
  return it->second;
}

// The pointer is into the shared map, so use it only while the lock is held. An unknown handle
// gives null.
Context* Find(ImeState& s, HIMC context) {
  auto it = s.contexts.find(context);
  return it == s.contexts.end() ? nullptr : &it->second;
}

// SDL takes text from the desktop's input method only while some window holds an open context.
void SyncTextInput() {
  bool wanted = false;
  {
    ImeState& s = Store();
    std::lock_guard<std::mutex> guard(s.lock);
    for (auto& [window, context] : s.attached) {
      const Context* c = context != nullptr ? Find(s, context) : nullptr;
      if (c != nullptr && c->open) wanted = true;
    }
  }
  platform::windowing::State& ws = platform::windowing::S();
  // Off SDL's thread, or without SDL, the contexts have changed but SDL is left as it is.
  if (!ws.sdlOk || !platform::windowing::OnSdlThread()) return;
  if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
}

// Byte length in Shift-JIS of the first `characters` characters of a UTF-8 string.
LONG Cp932Offset(const std::string& utf8, int characters) {
  size_t i = 0;
  int seen = 0;
  while (i < utf8.size() && seen < characters) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    ++seen;
  }
  return static_cast<LONG>(platform::Utf8ToCp932(utf8.substr(0, i)).size());
}

}  // namespace

HIMC ImmAssociateContext(HWND window, HIMC context) {
  if (!IsWindow(window)) return nullptr;
  HIMC previous;
  {
    ImeState& s = Store();
    std::lock_guard<std::mutex> guard(s.lock);
    // For a window not seen before this makes the default context first, so the caller gets that
    // one back as the previous and can attach it again later.
    HIMC& slot = AttachedTo(s, window);
    previous = slot;
    slot = context;
    // A handle the store does not know gets a closed, empty context, so later calls with it
    // succeed.
    if (context != nullptr && Find(s, context) == nullptr) s.contexts.emplace(context, Context{});
  }
  SyncTextInput();
  return previous;
}

HIMC ImmGetContext(HWND window) {
  if (!IsWindow(window)) return nullptr;
  ImeState& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  return AttachedTo(s, window);
}

// ImmGetContext counts no references, so there is nothing to give back.
BOOL ImmReleaseContext(HWND window, HIMC) { return IsWindow(window); }

BOOL ImmGetOpenStatus(HIMC context) {
  ImeState& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  const Context* c = Find(s, context);
  return c != nullptr && c->open ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  {
    ImeState& s = Store();
    std::lock_guard<std::mutex> guard(s.lock);
    Context* c = Find(s, context);
    if (c == nullptr) return FALSE;
    c->open = open != FALSE;
    // Closing drops the running composition without sending the window a message; the last result
    // stays readable.
    if (!c->open) {
      c->composing = false;
      c->composition.clear();
      c->cursor = 0;
    }
  }
  SyncTextInput();
  return TRUE;
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD) {
  if (action != NI_COMPOSITIONSTR || index != CPS_CANCEL) return FALSE;
  bool cleared = false;
  {
    ImeState& s = Store();
    std::lock_guard<std::mutex> guard(s.lock);
    Context* c = Find(s, context);
    if (c == nullptr) return FALSE;
    // Remembered before the reset, so that SDL is told to clear only when a composition was
    // running.
    cleared = c->composing;
    c->composing = false;
    c->composition.clear();
    c->cursor = 0;
  }
  if (cleared && platform::windowing::S().sdlOk && platform::windowing::OnSdlThread()) SDL_ClearComposition();
  return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  if (form == nullptr) return FALSE;
  ImeState& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  Context* c = Find(s, context);
  if (c == nullptr) return FALSE;
  c->form = *form;
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
  if (form == nullptr) return FALSE;
  ImeState& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  const Context* c = Find(s, context);
  if (c == nullptr) return FALSE;
  *form = c->form;
  return TRUE;
}

LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD bufferBytes) {
  ImeState& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  const Context* c = Find(s, context);
  if (c == nullptr) return -1;
  // The cursor is the return value itself; the buffer is not used for it.
  if (index == GCS_CURSORPOS) return c->cursor;
  const std::string* text = index == GCS_COMPSTR ? &c->composition : index == GCS_RESULTSTR ? &c->result : nullptr;
  if (text == nullptr) return -1;
  // A null buffer asks for the length, so a caller can size its buffer and then call again.
  if (buffer == nullptr) return static_cast<LONG>(text->size());
  const size_t n = std::min<size_t>(text->size(), bufferBytes);
  std::memcpy(buffer, text->data(), n);
  return static_cast<LONG>(n);
}

namespace platform::windowing {

// Runs on the window's own thread, at its pump: each step is sent at once, so the window reads
// the context as it is at that step.
void TranslateIme(const RawEvent& e) {
  ImeState& s = Store();
  const std::string text = Utf8ToCp932(e.text);
  enum { kNothing, kStart, kSkip } opening = kNothing;
  bool ending = false;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.attached.find(e.window);
    Context* c = it != s.attached.end() && it->second != nullptr ? Find(s, it->second) : nullptr;
    if (c == nullptr || !c->open) return;  // the input method is off for this window
    if (e.kind == RawEvent::kImeEdit) {
      // An empty edit with nothing being composed has nothing to end, so no messages go out.
      if (text.empty() && !c->composing) return;
      // Must be read before composing is overwritten: only the first edit of a composition sends
      // the start message.
      opening = c->composing ? kSkip : kStart;
      c->composing = !text.empty();
      ending = text.empty();
      c->composition = text;
      c->cursor = text.empty() ? 0 : Cp932Offset(e.text, e.x);
      // Without this a cancelled composition would leave the previous committed string to be read
      // as its result.
      if (ending) c->result.clear();
    } else {
      // Text committed without any edit before it still gets a start message, so the window sees
      // start, result and end in order.
      opening = c->composing ? kSkip : kStart;
      c->composing = false;
      c->composition.clear();
      c->cursor = 0;
      c->result = text;
      ending = true;
    }
  }
  // Sent with the lock released, because the handler may call the Imm functions, which take it.
  if (opening == kStart) SendMessageA(e.window, WM_IME_STARTCOMPOSITION, 0, 0);
  if (e.kind == RawEvent::kImeEdit && !ending) {
    SendMessageA(e.window, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
    return;
  }
  // A cancelled composition ends with an empty result.
  SendMessageA(e.window, WM_IME_COMPOSITION, 0, e.kind == RawEvent::kImeCommit ? GCS_RESULTSTR : GCS_COMPSTR);
  SendMessageA(e.window, WM_IME_ENDCOMPOSITION, 0, 0);
}

}  // namespace platform::windowing

bool platform::windowing::TextInputWanted() {
  ImeState& s = Store();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& [window, context] : s.attached) {
    // The leading :: picks this file's lookup by handle, not the windowing namespace's Find, which
    // takes a window.
    const Context* c = context != nullptr ? ::Find(s, context) : nullptr;
    if (c != nullptr && c->open) return true;
  }
  return false;
}
