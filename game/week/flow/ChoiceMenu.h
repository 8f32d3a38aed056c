// The menu of a "select" event: a frame with one to five buttons cut from one picture sheet.
// It slides down into place while fading in, waits for a click, writes the chosen index into
// the play data and slides on downwards while fading out. The main game screen keeps one for
// its whole life, opens it from the play data (the open flag, picture path and count it wrote),
// updates and draws it in place of its inner scene while open, and closes its side once the
// menu reports it has finished.
#pragma once

#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/ImageButton.h"
#include "game/week/flow/FlowHost.h"

class CChoiceMenu : public CFlowScene {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr int kMaxChoices = 5;
  static constexpr int kFrameX = 224;
  static constexpr int kFrameY = 192;
  static constexpr int kButtonX = 264;

  CChoiceMenu();
  ~CChoiceMenu() override;

  // Loads the pictures and buttons for the play data's picture path and choice count, and
  // starts opening.
  void Open();
  bool IsFinished() const { return m_Finished != 0; }
  void ReleaseImages();

  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  // The top of button i for a menu of count choices; -1 where the layout places none.
  static int ButtonTop(int count, int index);

  int GetState() const { return m_State; }
  int GetSlide() const { return m_Slide.GetValue(); }
  int GetFade() const { return m_Fade.GetValue(); }
  CFlashImageButton& GetButton(int index) { return m_Buttons[index]; }
  CImage& GetFrame() { return m_Frame; }

 private:
  CImage m_Frame;
  CImage m_Sheet;
  CFlashImageButton m_Buttons[kMaxChoices];
  int32_t m_State = kClosed;
  CAccelInterpolator m_Slide;
  CLinearInterpolator m_Fade;
  uint8_t m_Finished = 0;
};
