/*
 * Runs a two-button box through its closed, opening, open and closing states. SetKind loads the
 * pictures, and since the end of a close releases them, a box shown again needs SetKind before
 * Open. Open and Close start a slide and a fade together, Update steps both and changes the state
 * once both have ended, and Draw reads their values. The buttons get the real pointer only in the
 * open state.
 */
#include "game/shell/ui/ConfirmDialog.h"

#include "engine/foundation/Matrix.h"

namespace {

// Button places are screen positions, not offsets from the box: kind 1 has its box at 224, 192 and
// button 0 at 272, 288.
struct DialogKind {
  const char* background;
  int x, y;
  const char* sheet;
  int button0X, button0Y;
  int button1X, button1Y;
};

// Kinds 1..9.
const DialogKind kKinds[] = {
    {"obj\\b000_009.bmp", 224, 192, "obj\\b000_011.bmp", 272, 288, 272, 328},
    {"obj\\b000_010.bmp", 224, 192, "obj\\b000_011.bmp", 272, 288, 272, 328},
    {"obj\\f000_007.bmp", 224, 192, "obj\\b000_011.bmp", 272, 288, 272, 328},
    {"obj\\p000_003.bmp", 272, 336, "obj\\b000_011.bmp", 320, 424, 320, 464},
    {"obj\\p000_004.bmp", 272, 336, "obj\\b000_011.bmp", 320, 424, 320, 464},
    {"obj\\c000_014.bmp", 224, 192, "obj\\c000_015.bmp", 272, 288, 272, 328},
    {"obj\\s000_005.bmp", 80, 184, "obj\\s000_006.bmp", 128, 296, 128, 336},
    {"obj\\t001_000.bmp", 224, 104, "obj\\b000_011.bmp", 272, 200, 272, 240},
    // A save that could not be written, told where the overwrite question stands; a picture of
    // its own (obj\c000_016.bmp is the picture gallery's heading).
    {"obj\\c900_000.bmp", 224, 192, "obj\\c000_015.bmp", 272, 288, 272, 328},
};
// Taken from the table's size, so a row added at the end widens the range SetKind accepts.
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

constexpr int kAnimationFrames = 10;
constexpr int kSlideDistance = 100;

}  // namespace

CConfirmDialog::CConfirmDialog() = default;

CConfirmDialog::~CConfirmDialog() {
  m_Background.Release();
  // The buttons borrow the sheet, so they let go of it before it is released.
  for (CFlashImageButton& button : m_Buttons) button.Release();
  m_ButtonSheet.Release();
}

bool CConfirmDialog::SetKind(int kind) {
  m_Kind = kind;
  if (kind < 1 || kind > kKindCount) return true;
  const DialogKind& k = kKinds[kind - 1];
  m_Background.LoadFile(k.background, false, false);
  m_ButtonSheet.LoadFile(k.sheet, false, false);
  m_X = k.x;
  m_Y = k.y;
  // The sheet is 2 x 5: column 0 is button 0, column 1 button 1, each top to bottom normal,
  // hover, on, on and hover, disabled.
  for (int i = 0; i < kButtonCount; ++i) {
    CFlashImageButton& button = m_Buttons[i];
    // Create puts the button at 0, 0, so the position has to be set after it.
    button.Create(&m_ButtonSheet, 2, 5, i, 0, i, 1, i, 2, i, 3, i, 4);
    button.SetPosition(i == 0 ? k.button0X : k.button1X, i == 0 ? k.button0Y : k.button1Y);
    button.SetMomentary(true);
  }
  return true;
}

void CConfirmDialog::Open() {
  // A call while closing passes this test and starts again from slide -100 and alpha 0, not from
  // where the box is.
  if (IsOpen()) return;
  m_State = kOpening;
  m_Slide.Set(-kSlideDistance, 0, -kAnimationFrames);  // eases into its place
  m_Fade.Set(0, 255, kAnimationFrames);
}

void CConfirmDialog::Close() {
  // Closing while still opening is allowed; slide and fade then start from the open place, 0 and
  // 255.
  if (m_State != kOpening && m_State != kOpen) return;
  m_State = kClosing;
  m_Slide.Set(0, kSlideDistance, kAnimationFrames);  // eases out of the start
  m_Fade.Set(255, 0, kAnimationFrames);
}

// Shows the box in place at once. Slide and fade keep their old values, which Draw does not read
// in this state.
void CConfirmDialog::SetOpen() { m_State = kOpen; }

void CConfirmDialog::UpdateInput(int x, int y, bool decide) {
  // Out of the open state the buttons see no pointer, which also clears their event flags.
  for (CFlashImageButton& button : m_Buttons) {
    if (m_State == kOpen)
      button.Update(x, y, decide);
    else
      button.Update(-1, -1, false);
  }
}

bool CConfirmDialog::IsButtonEntered(int index) { return _ValidIndex(index) && m_Buttons[index].IsEntered(); }

// True only for the input update that turned the button on, so the owner acts once although the
// button stays on for its hold frames.
bool CConfirmDialog::IsButtonClicked(int index) { return _ValidIndex(index) && m_Buttons[index].IsTurnedOn(); }

void CConfirmDialog::Update() {
  if (IsAnimating()) {
    m_Slide.Next();
    m_Fade.Next();
    if (m_Slide.IsAtEnd() && m_Fade.IsAtEnd()) {
      if (m_State == kOpening)
        m_State = kOpen;
      else
        _Reset();
    }
  }
  // Runs in every state, so a clicked button's hold count goes on while the box closes.
  for (CFlashImageButton& button : m_Buttons) button.Tick();
}

void CConfirmDialog::Draw() {
  if (IsAnimating()) {
    const int offset = m_Slide.GetValue();
    // The fade fills the alpha byte and the colour stays white: 128 gives 0x80FFFFFF.
    const D3DCOLOR color = (static_cast<D3DCOLOR>(m_Fade.GetValue() & 0xFF) << 24) | 0xFFFFFFu;
    m_Background.Draw(m_X, m_Y + offset, color);
    Matrix4 slide;
    // The background takes the offset in its y and the buttons take it through this matrix, so
    // they move together.
    MatrixTranslation(slide, 0.0f, static_cast<float>(offset), 0.0f);
    for (CFlashImageButton& button : m_Buttons) button.DrawTransformed(color, slide);
  } else if (m_State == kOpen) {
    m_Background.Draw(m_X, m_Y, 0xFFFFFFFFu);
    for (CFlashImageButton& button : m_Buttons) button.Draw(0xFFFFFFFFu);
  }
}

void CConfirmDialog::Restore() {
  if (!m_Background.IsCreated()) return;
  for (CFlashImageButton& button : m_Buttons) button.Restore();
}

void CConfirmDialog::_Reset() {
  m_State = kClosed;
  m_Background.Release();
  for (CFlashImageButton& button : m_Buttons) button.Release();
  m_ButtonSheet.Release();
}
