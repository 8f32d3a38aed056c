/*
 * Runs a choice menu from the play data's count and picture to the index written back. Open loads
 * the pictures, lays out the buttons and starts a slide and a fade together; Update moves the
 * state from opening to open, and a click moves it on to closing and then closed. Draw picks its
 * method by that state. The finished flag goes up only when the closing animation has ended, after
 * the result has been stored.
 */
#include "game/week/flow/ChoiceMenu.h"

#include <algorithm>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Matrix.h"
#include "game/shell/data/GameHelpers.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"

namespace {

constexpr int kAnimationFrames = 10;
constexpr int kSlideDistance = 100;

// Button tops by the number of choices, one row per count 1..5.
constexpr int kButtonTops[CChoiceMenu::kMaxChoices][CChoiceMenu::kMaxChoices] = {
    {328, -1, -1, -1, -1},
    {288, 328, -1, -1, -1},
    {288, 328, 368, -1, -1},
    {208, 248, 288, 328, -1},
    {208, 248, 288, 328, 368},
};

}  // namespace

CChoiceMenu::CChoiceMenu() = default;

CChoiceMenu::~CChoiceMenu() { ReleaseImages(); }

// Rows are picked by count and columns by index: count 3, index 1 gives 328. An index inside the
// table but not below the count meets a -1 entry, and anything outside the table gets -1 before it
// is read.
int CChoiceMenu::ButtonTop(int count, int index) {
  if (count < 1 || count > kMaxChoices || index < 0 || index >= kMaxChoices) return -1;
  return kButtonTops[count - 1][index];
}

void CChoiceMenu::Open() {
  CPlayData* data = m_Host != nullptr ? m_Host->GetPlayData() : nullptr;
  if (data == nullptr) return;
  m_Frame.LoadFile("obj\\b001_000.bmp", false, false);
  int count = data->GetInt(pd::kChoiceCount);
  // A count from a damaged save or table would index past the five buttons.
  if (count < 1 || count > kMaxChoices) {
    DebugPrintf("CChoiceMenu::Open() choice count %d outside 1..5", count);
    count = std::clamp(count, 1, kMaxChoices);
  }
  const std::string sheet = MakePath(data->choicePicture, "obj\\selection\\", "bmp");
  // Without its sheet the menu has no button to click: worth a line in the log.
  if (!m_Sheet.LoadFile(sheet, false, false)) DebugPrintf("CChoiceMenu::Open() %s cannot be read", sheet.c_str());
  for (int i = 0; i < kMaxChoices; ++i) {
    CFlashImageButton& button = m_Buttons[i];
    // The menu object is reused, so buttons left from an earlier, longer menu must be released.
    if (i >= count) {
      button.Release();
      continue;
    }
    // The sheet is cut into count columns and five rows, and button i takes the five cells of
    // column i: button 2 uses (2, 0) to (2, 4). A sheet must therefore have as many columns as the
    // menu has choices.
    button.Create(&m_Sheet, count, 5, i, 0, i, 1, i, 2, i, 3, i, 4);
    button.SetCanTurnOff(false);
    button.SetPosition(kButtonX, ButtonTop(count, i));
  }
  m_Finished = 0;
  m_State = kOpening;
  m_Slide.Set(-kSlideDistance, 0, -kAnimationFrames);  // slows down into place
  m_Fade.Set(0, 255, kAnimationFrames);
}

void CChoiceMenu::ReleaseImages() {
  m_Frame.Release();
  for (CFlashImageButton& button : m_Buttons) button.Release();
  m_Sheet.Release();
}

void CChoiceMenu::Update() {
  if (m_Host == nullptr) return;
  // These defaults reach the buttons in every state but open, and during a scene change, so a
  // press made while the menu slides chooses nothing.
  int x = -1, y = -1;
  bool decide = false;
  if (!m_Host->IsSceneChanging() && m_State == kOpen) {
    m_Host->GetPointer(&x, &y);
    decide = m_Host->IsDecidePressed();
  }
  for (CFlashImageButton& button : m_Buttons) button.Update(x, y, decide);

  if (m_State == kOpening || m_State == kClosing) {
    m_Slide.Next();
    m_Fade.Next();
    // Both run for kAnimationFrames, and the state changes only once both have ended.
    if (m_Slide.IsAtEnd() && m_Fade.IsAtEnd()) {
      if (m_State == kOpening) {
        m_State = kOpen;
        m_Finished = 0;
      } else {
        m_State = kClosed;
        m_Finished = 1;
      }
    }
  }

  for (CFlashImageButton& button : m_Buttons) button.Tick();

  for (int i = 0; i < kMaxChoices; ++i) {
    CFlashImageButton& button = m_Buttons[i];
    if (button.IsEntered()) m_Host->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    m_Host->PlayDecideSe();
    m_Host->GetPlayData()->SetInt(pd::kChoiceResult, i);
    m_Finished = 0;
    // A button reported as on while the menu is already closing must not restart the slide from 0.
    if (m_State == kOpening || m_State == kOpen) {
      m_State = kClosing;
      m_Slide.Set(0, kSlideDistance, kAnimationFrames);  // speeds up away from its place
      m_Fade.Set(255, 0, kAnimationFrames);
    }
  }
}

void CChoiceMenu::Draw() {
  if (m_State == kOpening || m_State == kClosing) {
    // The fade value becomes the alpha byte over white: 255 gives 0xFFFFFFFF and 128 gives
    // 0x80FFFFFF. Frame and buttons share this colour and matrix, so they move as one.
    const D3DCOLOR color = (static_cast<D3DCOLOR>(m_Fade.GetValue() & 0xFF) << 24) | 0xFFFFFFu;
    Matrix4 slide;
    MatrixTranslation(slide, 0.0f, static_cast<float>(m_Slide.GetValue()), 0.0f);
    m_Frame.DrawWithMatrix(kFrameX, kFrameY, slide, color);
    for (CFlashImageButton& button : m_Buttons) button.DrawTransformed(color, slide);
  } else if (m_State == kOpen) {
    m_Frame.Draw(kFrameX, kFrameY, 0xFFFFFFFFu);
    for (CFlashImageButton& button : m_Buttons) button.Draw(0xFFFFFFFFu);
  }
}

void CChoiceMenu::Restore() {
  for (CFlashImageButton& button : m_Buttons) button.Restore();
}

void CChoiceMenu::Refresh() {
  // The talk picture goes first so that the menu lies on top of it.
  if (m_Host != nullptr) m_Host->DrawTalkThumbnail();
  Draw();
}
