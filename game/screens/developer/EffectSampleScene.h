// The developers' sample of the numbered screen transitions: two backgrounds played into each
// other and back with the chosen transition, Left and Right choosing it (0 to 53, wrapping) and
// a label naming it; Up and Down change the reveal effect of a sample sentence.
#pragma once

#include <string>

#include "engine/effects/StringImage.h"
#include "engine/effects/TextSprite.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/graphics/Image.h"
#include "game/shell/Scene.h"

class CEffectSampleScene : public CScene {
 public:
  static constexpr int kLastTransition = 53;

  void Start() override;
  void Update() override;
  void Draw() override;

  // The label of a transition: "%02d:%s" of its number and name.
  static std::string Label(int id);

  // What it shows (tests).
  int GetTransitionId() const { return m_Id; }
  int GetProgress() const { return m_Progress; }
  int GetSampleEffect() const { return m_SampleEffect; }
  std::string GetLabelText() const { return m_Label.GetText(); }

 private:
  void _RestartSentence();

  CImage m_PictureA;
  CImage m_PictureB;
  CTransitionPlayer m_Player;
  CStringImage m_Help;
  CTextSprite m_Label;
  CTextSprite m_Sentence;
  int m_Id = 0;
  int m_Progress = 0;
  int m_SampleEffect = 0;
};
