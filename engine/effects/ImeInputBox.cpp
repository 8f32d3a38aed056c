/*
 * Edits one line of Shift-JIS text from window messages and draws it with a caret and the input
 * method's unfinished composition. The committed text and the composition each have a string and a
 * sprite that shows it. Carets count characters, and the sjis helpers convert them to byte offsets
 * for editing. OnMessage changes the string, shows it, clamps the caret, and then works out the
 * caret's and the composition's places, in that order, because each step reads the sprite the
 * earlier ones updated. Messages count only between Open and Close.
 */
#include "engine/effects/ImeInputBox.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/SystemUtil.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/ImeSwitch.h"
#include "platform/window/Ime.h"

namespace sjis {

namespace {
// Byte offsets of every character start, and the end.
std::vector<int> Starts(const std::string& text) {
  // A one-byte character, a two-byte one and another one-byte one give {0, 1, 3, 4}; empty text
  // gives {0}.
  std::vector<int> starts;
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) starts.push_back(static_cast<int>(i));
  starts.push_back(static_cast<int>(text.size()));
  return starts;
}
}  // namespace

// The index just after the last character is valid and gives the text's size; any index beyond
// that, or a negative one, gives 0.
int ByteOffsetOf(const std::string& text, int index) {
  const std::vector<int> starts = Starts(text);
  if (index < 0 || index >= static_cast<int>(starts.size())) return 0;
  return starts[index];
}

// An offset inside a double-byte character is not a start, so it gives 0.
int IndexOfByte(const std::string& text, int offset) {
  const std::vector<int> starts = Starts(text);
  auto it = std::find(starts.begin(), starts.end(), offset);
  return it == starts.end() ? 0 : static_cast<int>(it - starts.begin());
}

int CharacterCount(const std::string& text) { return static_cast<int>(Starts(text).size()) - 1; }

}  // namespace sjis

namespace {

// The input method's context of a window, released when it goes.
class ImeContext {
 public:
  // The context may be null, so users test get() before each use.
  explicit ImeContext(HWND window) : m_hWnd(window), m_Context(ImmGetContext(window)) {}
  ~ImeContext() {
    if (m_Context != nullptr) ImmReleaseContext(m_hWnd, m_Context);
  }
  ImeContext(const ImeContext&) = delete;
  ImeContext& operator=(const ImeContext&) = delete;
  HIMC get() const { return m_Context; }

 private:
  HWND m_hWnd;
  HIMC m_Context;
};

CImeSwitch* ImeSwitchOfApp() {
  CAppBase* app = CAppManager::GetApp(0);
  CWindow* window = app != nullptr ? app->GetWindow() : nullptr;
  return window != nullptr ? window->GetImeSwitch() : nullptr;
}

// The first call asks for the length in bytes and the second copies them. An error is negative: it
// yields an empty string in the first call and is clamped to 0 in the second.
std::string ReadComposition(HIMC context, DWORD index) {
  const LONG length = ImmGetCompositionStringA(context, index, nullptr, 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  const LONG read = ImmGetCompositionStringA(context, index, text.data(), static_cast<DWORD>(length));
  text.resize(static_cast<size_t>(std::clamp<LONG>(read, 0, length)));
  return text;
}

}  // namespace

CImeInputBox::CImeInputBox() : m_hWnd(CAppManager::GetHWnd()) {
  m_TextSprite.SetMaxLines(1);
  m_TextSprite.SetCharsPerLine(60);
  m_TextSprite.GetFont()->SetSize(24, 0);
  m_TextSprite.GetFont()->SetColor(0xFFFFFF);
  m_TextSprite.SetRenderStyle(8);
  m_TextSprite.SetPosition(0, 0);
  m_TextSprite.SetText("");
  m_TextSprite.ShowNow();
  m_CompositionSprite.SetMaxLines(1);
  m_CompositionSprite.SetCharsPerLine(200);
  m_CompositionSprite.GetFont()->SetSize(24, 0);
  // A COLORREF holds blue in its high byte, so this is red 255, green 255, blue 50: a yellow that
  // sets the composition apart from the white text.
  m_CompositionSprite.GetFont()->SetColor(0x32FFFF);
  m_CompositionSprite.SetRenderStyle(8);
  CAppManager::AddWindowListener(this, 0);
}

CImeInputBox::~CImeInputBox() {
  // A box that goes while open must not leave the window taking text from the input method.
  if (m_Open) Close();
  CAppManager::RemoveWindowListener(this, 0);
}

void CImeInputBox::Start() {}

void CImeInputBox::Update() {
  if (m_CaretBlinking) {
    // Counted in updates. With a half period of 30 the caret disappears once the counter has
    // passed 30, and when it has passed 60 the counter returns to 1 and the caret shows again.
    if (m_BlinkCounter > 2 * m_BlinkHalfPeriod) {
      m_BlinkCounter = 1;
      m_CaretAlpha = 255;
    } else {
      if (m_BlinkCounter > m_BlinkHalfPeriod) m_CaretAlpha = 0;
      ++m_BlinkCounter;
    }
  }
  m_TextSprite.Update();
  m_CompositionSprite.Update();
}

void CImeInputBox::Draw() {
  m_TextSprite.Draw();
  if (m_Composing) {
    // The box goes beneath the composition and the caret is drawn last, on top of both.
    if (m_BoxImage.IsCreated()) m_BoxImage.Draw(m_BoxX, m_BoxY, 0xFFFFFFFFu);
    m_CompositionSprite.Draw();
  }
  if (m_CaretBlinking && m_CaretAlpha != 0 && m_CaretImage.IsCreated())
    m_CaretImage.Draw(m_CaretX, m_CaretY, 0xFFFFFFFFu);
}

void CImeInputBox::Restore() {
  m_TextSprite.Restore();
  m_CompositionSprite.Restore();
  if (m_CaretImage.IsCreated()) m_CaretImage.Fill(m_CaretColor);
  if (m_Composing && m_BoxImage.IsCreated()) m_BoxImage.Fill(m_BoxColor);
}

bool CImeInputBox::Open() {
  if (CImeSwitch* ime = ImeSwitchOfApp()) ime->Enable();
  m_Open = true;
  m_Composing = false;
  // The text itself is kept, so opening a filled box puts the caret before its first character.
  m_CaretLine = m_CaretIndex = m_CompositionCursor = 0;

  m_CaretImage.Release();
  int fontHeight = 0, fontWidth = 0;
  m_TextSprite.GetFont()->GetSize(&fontHeight, &fontWidth);
  // The caret is as tall as the font plus the style's vertical margin. If the image cannot be
  // made, the box still works, and Draw skips the caret.
  if (m_CaretImage.Create(m_CaretWidth, fontHeight + m_TextSprite.GetStyleMargin().second, false))
    m_CaretImage.Fill(m_CaretColor);
  else
    m_CaretImage.Release();

  _RestartBlink();
  _SetCaret(0, 0);
  _ComputeCaretPosition();

  ImeContext context(m_hWnd);
  if (context.get() != nullptr) {
    // Drops any composition left over in the window, so that the box starts with none.
    ImmNotifyIME(context.get(), NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmSetOpenStatus(context.get(), TRUE);
    // The system's own composition window stays out of sight: the box draws the composition.
    COMPOSITIONFORM form{};
    // Forced, so that the input method uses the point as given instead of adjusting it.
    form.dwStyle = CFS_FORCE_POSITION;
    form.ptCurrentPos = POINT{-268435457, -268435457};
    ImmSetCompositionWindow(context.get(), &form);
  }
  return true;
}

void CImeInputBox::Close() {
  // Cleared first: messages that the cancelling below brings about then find the box closed and
  // are ignored by OnMessage.
  m_Open = false;
  m_Composing = false;
  _ClearComposition();
  m_CaretImage.Release();
  {
    // The inner scope releases the context before the switch is disabled, the reverse of the order
    // in Open.
    ImeContext context(m_hWnd);
    if (context.get() != nullptr) {
      ImmNotifyIME(context.get(), NI_COMPOSITIONSTR, CPS_CANCEL, 0);
      // A zeroed form has the default style, which undoes the forced position set by Open.
      COMPOSITIONFORM form{};
      ImmSetCompositionWindow(context.get(), &form);
      ImmSetOpenStatus(context.get(), FALSE);
    }
  }
  if (CImeSwitch* ime = ImeSwitchOfApp()) ime->Disable();
}

void CImeInputBox::SetText(const std::string& text) {
  m_TextSprite.SetText(text);
  m_TextSprite.ShowNow();
  m_Text = text;
}

void CImeInputBox::ClearText() {
  m_TextSprite.Clear();
  m_Text.clear();
}

void CImeInputBox::SetPosition(int x, int y) {
  m_TextSprite.SetPosition(x, y);
  // The caret and the composition have coordinates of their own, derived from the text sprite, so
  // both must follow it.
  _ComputeCaretPosition();
  _PlaceComposition();
}

POINT CImeInputBox::GetPosition() { return m_TextSprite.GetPosition(); }
SIZE CImeInputBox::GetTextSize() { return m_TextSprite.GetTextSize(); }
int CImeInputBox::GetAlpha() { return m_TextSprite.GetAlpha(); }

void CImeInputBox::SetCaretColor(D3DCOLOR color) {
  m_CaretColor = color;
  if (m_CaretImage.IsCreated()) m_CaretImage.Fill(color);
}

void CImeInputBox::SetCompositionColor(D3DCOLOR color) {
  m_BoxColor = color;
  if (m_Composing && m_BoxImage.IsCreated()) m_BoxImage.Fill(color);
}

void CImeInputBox::HideCaret() {
  m_CaretAlpha = 0;
  m_CaretBlinking = false;
}

// Returns 1 for a message the box has dealt with and 0 for one it leaves alone.
LRESULT CImeInputBox::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_Open) return 0;
  switch (message) {
    case WM_KEYDOWN: {
      {
        ImeContext context(m_hWnd);
        // If the input method has been switched off, the next key turns it on again while the box
        // is open.
        if (context.get() != nullptr && !ImmGetOpenStatus(context.get())) ImmSetOpenStatus(context.get(), TRUE);
      }
      if (m_Composing) return 0;  // the input method has the key
      int move = 0;
      switch (LOWORD(wParam)) {
        case VK_BACK:
          _RestartBlink();
          // Nothing stands before the caret, but the key still counts as handled.
          if (m_CaretIndex == 0) return 1;
          {
            // Removes a whole character: with starts {0, 1, 3, 4} and the caret at 2, bytes 1 and
            // 2 go.
            const int from = sjis::ByteOffsetOf(m_Text, m_CaretIndex - 1);
            const int to = sjis::ByteOffsetOf(m_Text, m_CaretIndex);
            if (to > from) m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
          }
          _ShowText();
          move = -1;
          break;
        case VK_LEFT:
          _RestartBlink();
          move = -1;
          break;
        case VK_RIGHT:
          _RestartBlink();
          move = 1;
          break;
        case VK_DELETE:
          _RestartBlink();
          // The caret keeps its index, as the following characters move up to it; only the places
          // need working out again.
          if (m_CaretIndex < m_TextSprite.GetLineLength(0)) {
            const int from = sjis::ByteOffsetOf(m_Text, m_CaretIndex);
            const int to = sjis::ByteOffsetOf(m_Text, m_CaretIndex + 1);
            if (to > from) m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
            _ShowText();
            _ComputeCaretPosition();
            _PlaceComposition();
          }
          return 1;
        default:
          return 0;
      }
      // May ask for -1 or for one past the end; _SetCaret brings either back into the line.
      _SetCaret(0, m_CaretIndex + move);
      _ComputeCaretPosition();
      _PlaceComposition();
      return 1;
    }
    case WM_IME_STARTCOMPOSITION:
      m_Composing = true;
      m_CompositionCursor = 0;
      _ClearComposition();
      _PlaceComposition();
      return 1;
    case WM_IME_ENDCOMPOSITION: {
      // Cleared before the caret is placed below, so that its place is taken from the text and not
      // from the composition.
      m_Composing = false;
      m_CompositionCursor = 0;
      std::string result;
      {
        ImeContext context(m_hWnd);
        if (context.get() != nullptr) result = ReadComposition(context.get(), GCS_RESULTSTR);
      }
      // The result goes in at the caret, which has not moved during the composition; an empty
      // result changes nothing.
      m_Text.insert(static_cast<size_t>(sjis::ByteOffsetOf(m_Text, m_CaretIndex)), result);
      // The limit is compared with bytes, so 60 leaves room for 30 double-byte characters.
      const int limit = m_TextSprite.GetCharsPerLine();
      if (static_cast<int>(m_Text.size()) > limit) {
        // Cut before the first character that would end beyond the line's bytes.
        int end = 0;
        while (end < static_cast<int>(m_Text.size())) {
          const int next = sjis::ByteOffsetOf(m_Text, sjis::IndexOfByte(m_Text, end) + 1);
          // With a limit of 60, a double-byte character starting at byte 59 would end at 61, so
          // the text is cut at 59. The second test ends the loop if the offset fails to advance,
          // as when ByteOffsetOf answers 0.
          if (next > limit || next <= end) break;
          end = next;
        }
        m_Text.resize(static_cast<size_t>(end));
      }
      _ShowText();
      _ShowComposition("");
      // Counts the whole result even if part of it was cut off; the clamp in _SetCaret then holds
      // the caret at the end of what remains.
      _SetCaret(0, m_CaretIndex + sjis::CharacterCount(result));
      _ComputeCaretPosition();
      _PlaceComposition();
      return 1;
    }
    case WM_IME_COMPOSITION: {
      ImeContext context(m_hWnd);
      if (context.get() == nullptr) return 1;
      // The flags in lParam tell which parts changed. The string is taken before the cursor,
      // because the cursor's byte offset is looked up in the new string.
      if (lParam & GCS_COMPSTR) _ShowComposition(ReadComposition(context.get(), GCS_COMPSTR));
      if (lParam & GCS_CURSORPOS) {
        const LONG offset = ImmGetCompositionStringA(context.get(), GCS_CURSORPOS, nullptr, 0);
        m_CompositionCursor = sjis::IndexOfByte(m_Composition, LOWORD(offset));
        _ComputeCaretPosition();
      }
      return 1;
    }
    case WM_IME_SETCONTEXT:
      return 1;  // swallowed: the system's input-method windows stay hidden
    case WM_IME_NOTIFY:
      return wParam >= 1 && wParam <= 5 ? 1 : 0;
    default:
      return 0;
  }
}

// Editing and arrow keys call this, so the caret stays visible while it moves.
void CImeInputBox::_RestartBlink() {
  m_CaretBlinking = true;
  m_BlinkCounter = 0;
  m_CaretAlpha = 255;
}

void CImeInputBox::_SetCaret(int line, int index) {
  // With no lines the count minus one is -1, so the upper limits are applied first and the lower
  // limit of 0 last.
  m_CaretLine = std::min(line, m_TextSprite.GetLineCount() - 1);
  m_CaretIndex = std::min(index, m_TextSprite.GetLineLength(std::max(m_CaretLine, 0)));
  m_CompositionCursor = std::min(m_CompositionCursor, m_CompositionSprite.GetLineLength(0));
  m_CaretLine = std::max(m_CaretLine, 0);
  m_CaretIndex = std::max(m_CaretIndex, 0);
  m_CompositionCursor = std::max(m_CompositionCursor, 0);
}

// Gives the right edge and top of the line's last glyph; on an empty line it returns false and
// leaves x and y untouched.
bool CImeInputBox::_LineEnd(CTextSprite& sprite, int line, int* x, int* y) {
  const int length = sprite.GetLineLength(line);
  if (length <= 0) return false;
  POINT at{};
  SIZE size{};
  sprite.GetGlyphPosition(line, length - 1, &at);
  sprite.GetGlyphSize(line, length - 1, &size);
  *x = at.x + size.cx;
  *y = at.y;
  return true;
}

void CImeInputBox::_ComputeCaretPosition() {
  CTextSprite& sprite = m_Composing ? m_CompositionSprite : m_TextSprite;
  const int line = m_Composing ? 0 : m_CaretLine;
  const int index = m_Composing ? m_CompositionCursor : m_CaretIndex;
  POINT at{};
  int x = 0, y = 0;
  // Three cases: on a glyph, its own corner; past the last glyph, that glyph's right edge plus the
  // gap, so 100 + 12 with a gap of 2 gives 114; on an empty line, a place computed from the
  // sprite's position.
  if (sprite.GetGlyphPosition(line, index, &at)) {
    m_CaretX = at.x;
    m_CaretY = at.y;
  } else if (_LineEnd(sprite, line, &x, &y)) {
    m_CaretX = x + sprite.GetCharGap();
    m_CaretY = y;
  } else if (m_Composing) {
    const POINT p = sprite.GetPosition();
    m_CaretX = p.x;
    m_CaretY = p.y;
  } else {
    int fontHeight = 0, fontWidth = 0;
    sprite.GetFont()->GetSize(&fontHeight, &fontWidth);
    const POINT p = sprite.GetPosition();
    m_CaretX = p.x;
    m_CaretY = p.y + (sprite.GetLineGap() + fontHeight) * line - sprite.GetStyleMargin().second;
  }
}

void CImeInputBox::_PlaceComposition() {
  const auto [mx, my] = m_TextSprite.GetStyleMargin();
  POINT at{};
  int x = 0, y = 0;
  // Measured on the committed text even during a composition, since the composition appears where
  // its result will be inserted.
  if (m_TextSprite.GetGlyphPosition(m_CaretLine, m_CaretIndex, &at)) {
    x = at.x;
    y = at.y;
  } else if (_LineEnd(m_TextSprite, m_CaretLine, &x, &y)) {
    x += m_TextSprite.GetCharGap() - mx;
  } else {
    int fontHeight = 0, fontWidth = 0;
    m_TextSprite.GetFont()->GetSize(&fontHeight, &fontWidth);
    const POINT p = m_TextSprite.GetPosition();
    x = p.x;
    y = p.y + (m_TextSprite.GetLineGap() + fontHeight) * m_CaretLine - my;
  }
  m_BoxX = x;
  // With y at 100 and a margin of 3 the box starts at 97 and the composition at 103.
  m_BoxY = y - my;
  m_CompositionSprite.SetPosition(x, y + my);
}

void CImeInputBox::_ShowText() {
  m_TextSprite.SetText(m_Text);
  m_TextSprite.ShowNow();
}

void CImeInputBox::_ShowComposition(const std::string& text) {
  m_CompositionSprite.SetText(text);
  m_CompositionSprite.ShowNow();
  // Kept beside the sprite, because the cursor message needs the bytes to turn its offset into a
  // character index.
  m_Composition = text;
  m_BoxImage.Release();
  const SIZE size = m_CompositionSprite.GetTextSize();
  const int my = m_TextSprite.GetStyleMargin().second;
  // The box is made anew because its size follows the text; an empty composition has no width and
  // gets no box.
  if (size.cx > 0 && m_BoxImage.Create(size.cx, size.cy + 2 * my, false))
    m_BoxImage.Fill(m_BoxColor);
  else
    m_BoxImage.Release();
  _PlaceComposition();
}

// Leaves m_Composing alone, as it is called both when a composition starts and when the box
// closes.
void CImeInputBox::_ClearComposition() {
  m_BoxImage.Release();
  m_CompositionSprite.Clear();
  m_Composition.clear();
}
