// The end screen after an ending of the story: black for 100 frames, then a picture with two
// buttons fades in. Save pushes the save screen in its clear-data mode; finish (or cancel)
// fades out, stops all sound, wipes the suspended game and goes back through the pause scene
// to the title.
#pragma once

#include <array>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/StepTable.h"
#include "game/shell/ui/ImageButton.h"
#include "game/shell/Scene.h"

class CEndScene : public CScene {
 public:
  enum Button { kSave, kFinish };

  void Start() override;
  void Update() override;
  void Draw() override;

  int GetState() const { return m_State; }
  CButtonBase& GetButton(int index) { return m_Buttons[static_cast<size_t>(index)]; }

 private:
  void _Finish();
  // The buttons see no pointer and no press.
  void _NoPointer();

  // The numbered states as named rows; each work answers false while it waits.
  using StateRow = ScreenStepRow<CEndScene>;
  static std::span<const StateRow> _States();

  bool _WhileBlack(int32_t& next);
  bool _WhileFadingIn(int32_t& next);
  bool _Choose(int32_t& next);
  bool _StartFadeOut(int32_t& next);
  bool _WhileFadingOut(int32_t& next);
  bool _Leave(int32_t& next);

  CImage m_Background;
  CImage m_Sheet;
  std::array<CFlashImageButton, 2> m_Buttons;
  int m_State = 0;
  int m_Counter = 0;
  CLinearInterpolator m_Fade;
};
