// The two-button question box screens show before an action they want confirmed. Each kind
// names a background picture, a button sheet and fixed places; the box slides and fades in
// and out over ten frames. The owner's frame: UpdateInput, its own tests (IsButtonEntered to
// play the select sound, IsButtonClicked to act and Close), Update, and Draw in its draw pass.
// Which button means yes is the owner's choice.
#pragma once

#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/ImageButton.h"

class CConfirmDialog : public CSceneObject {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr int kButtonCount = 2;

  CConfirmDialog();
  ~CConfirmDialog() override;
  CConfirmDialog(const CConfirmDialog&) = delete;
  CConfirmDialog& operator=(const CConfirmDialog&) = delete;

  // Kinds 1..9 load their pictures and build both buttons; any other only stores the number.
  bool SetKind(int kind);
  int GetKind() const { return m_Kind; }
  void Open();
  void Close();
  void SetOpen();
  bool IsOpen() const { return m_State == kOpening || m_State == kOpen; }
  bool IsAnimating() const { return m_State == kOpening || m_State == kClosing; }
  int GetState() const { return m_State; }
  void UpdateInput(int x, int y, bool decide);
  bool IsButtonEntered(int index);
  bool IsButtonClicked(int index);

  void Update() override;
  void Draw() override;
  void Restore() override;

  CFlashImageButton& GetButton(int index) { return m_Buttons[index]; }
  CImage& GetBackground() { return m_Background; }
  int GetSlide() const { return m_Slide.GetValue(); }
  int GetFade() const { return m_Fade.GetValue(); }

 private:
  // Closed, with every picture and both buttons released.
  void _Reset();
  bool _ValidIndex(int index) const { return index >= 0 && index < kButtonCount; }

  int32_t m_Kind = 0;
  CImage m_Background;
  CFlashImageButton m_Buttons[kButtonCount];
  CImage m_ButtonSheet;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_State = kClosed;
  CAccelInterpolator m_Slide;
  CLinearInterpolator m_Fade;
};
