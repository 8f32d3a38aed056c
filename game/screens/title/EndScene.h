// The end screen after an ending of the story: black for 100 frames, then a picture with two
// buttons fades in. Save pushes the save screen in its clear-data mode; finish (or cancel)
// fades out, stops all sound, wipes the suspended game and goes back through the pause scene
// to the title.
#pragma once

#include <array>
#include <span>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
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

  // One state: its work, and the state that follows once the work is done (false: it waits).
  struct StateRow {
    int state;
    bool (CEndScene::*work)();
    int next;
  };
  static std::span<const StateRow> _States();

  bool _WhileBlack();
  bool _WhileFadingIn();
  bool _Choose();
  bool _StartFadeOut();
  bool _WhileFadingOut();
  bool _Leave();

  CImage m_Background;
  CImage m_Sheet;
  std::array<CFlashImageButton, 2> m_Buttons;
  int m_State = 0;
  int m_Counter = 0;
  CLinearInterpolator m_Fade;
};
