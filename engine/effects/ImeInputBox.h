// One line of Japanese input through the input method: the entered text as a text sprite, the
// running composition as a second text sprite over a filled box, and a blinking caret. The box
// draws everything itself and keeps the system's composition window off screen while it is
// open. It listens to the window of the thread that made it; application thread only.
#pragma once

#include <string>

#include "engine/effects/TextSprite.h"
#include "engine/foundation/SceneObject.h"
#include "engine/foundation/app/WindowMessageHook.h"
#include "engine/graphics/Image.h"

class CImeInputBox : public IWindowMessageListener, public CSceneObject {
 public:
  CImeInputBox();
  ~CImeInputBox() override;
  CImeInputBox(const CImeInputBox&) = delete;
  CImeInputBox& operator=(const CImeInputBox&) = delete;

  void Start() override;
  // One blink step, then both sprites.
  void Update() override;
  void Draw() override;
  void Restore() override;

  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Open();
  void Close();
  bool IsOpen() const { return m_Open; }
  bool IsComposing() const { return m_Composing; }

  // Shows the text; the caret stays where it is.
  void SetText(const std::string& text);
  std::string GetText() const { return m_Text; }
  std::string GetCompositionText() const { return m_Composition; }
  void ClearText();
  void SetPosition(int x, int y);
  POINT GetPosition();
  SIZE GetTextSize();
  int GetAlpha();
  CTextSprite* GetTextSprite() { return &m_TextSprite; }
  CTextSprite* GetCompositionSprite() { return &m_CompositionSprite; }
  CFont* GetTextFont() { return m_TextSprite.GetFont(); }
  CFont* GetCompositionFont() { return m_CompositionSprite.GetFont(); }
  // Red-low order, as the font keeps it.
  void SetTextColor(COLORREF color) { m_TextSprite.GetFont()->SetColor(color); }
  void SetCompositionTextColor(COLORREF color) { m_CompositionSprite.GetFont()->SetColor(color); }
  void SetCaretColor(D3DCOLOR color);
  // From the next Open.
  void SetCaretWidth(int pixels) { m_CaretWidth = pixels; }
  void SetCaretBlinkPeriod(int frames) { m_BlinkHalfPeriod = frames; }
  void SetCompositionColor(D3DCOLOR color);
  void HideCaret();

  // Where things stand (for the owner's layout and for tests).
  int GetCaretIndex() const { return m_CaretIndex; }
  int GetCompositionCursor() const { return m_CompositionCursor; }
  POINT GetCaretPosition() const { return POINT{m_CaretX, m_CaretY}; }
  POINT GetCompositionBoxPosition() const { return POINT{m_BoxX, m_BoxY}; }
  int GetCaretAlpha() const { return m_CaretAlpha; }
  bool IsCaretBlinking() const { return m_CaretBlinking; }
  bool HasCaretImage() { return m_CaretImage.IsCreated(); }

 private:
  void _RestartBlink();
  void _SetCaret(int line, int index);
  void _ComputeCaretPosition();
  void _PlaceComposition();
  void _ShowText();
  void _ShowComposition(const std::string& text);
  void _ClearComposition();
  // The end of the last glyph of a line (x + width, its y); false for an empty line.
  static bool _LineEnd(CTextSprite& sprite, int line, int* x, int* y);

  CTextSprite m_TextSprite;
  CTextSprite m_CompositionSprite;
  CImage m_CaretImage;
  CImage m_BoxImage;
  std::string m_Text;
  std::string m_Composition;
  HWND m_hWnd = nullptr;
  bool m_Open = false;
  bool m_Composing = false;
  bool m_CaretBlinking = false;
  D3DCOLOR m_CaretColor = 0xFF000000u;
  int m_BlinkHalfPeriod = 30;
  int m_CaretLine = 0;
  int m_CaretIndex = 0;
  int m_BlinkCounter = 0;
  int m_CaretWidth = 2;
  int m_CaretAlpha = 0;
  int m_CaretX = 0;
  int m_CaretY = 0;
  int m_CompositionCursor = 0;
  D3DCOLOR m_BoxColor = 0xFFFFFFFFu;
  int m_BoxX = 0;
  int m_BoxY = 0;
};

// Shift-JIS character walks, a lead byte taking the byte after it.
namespace sjis {
// The byte offset of a character index; 0 past the end.
int ByteOffsetOf(const std::string& text, int index);
// The character index of a byte offset; 0 when it is not at a character's start, the character
// count at the end.
int IndexOfByte(const std::string& text, int offset);
int CharacterCount(const std::string& text);
}  // namespace sjis
