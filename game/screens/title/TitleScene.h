// The title animation: over the menu backdrop the top picture fades in, then the bottom one,
// then a picture swings gently until decide or cancel spins it a full turn while the bottom
// picture fades out; the title menu follows without a transition. The two looping title
// sounds start here and play on into the menu.
#pragma once


#include "engine/effects/FadeZoomEffects.h"
#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/StepTable.h"
#include "game/shell/Scene.h"

class CScreenRenderer;

class CTitleScene : public CScene {
 public:
  ~CTitleScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  int GetStep() const { return m_Step; }
  int GetSwingAngle() const { return m_SwingAngle; }

 private:
  bool _DrawSwingOnCpu(CScreenRenderer* renderer);

  // The numbered steps as named rows; each work answers false while it waits.
  using StepRow = ScreenStepRow<CTitleScene>;
  static std::span<const StepRow> _Steps();

  bool _ShowTop(int32_t& next);
  bool _WhileTopAppears(int32_t& next);
  bool _ShowBottom(int32_t& next);
  bool _WhileBottomAppears(int32_t& next);
  bool _SwingUntilPressed(int32_t& next);
  bool _WhileSpinning(int32_t& next);
  bool _ToMenu(int32_t& next);

  CImage m_TopPicture;
  CImage m_BottomPicture;
  CImage m_SwingPicture;
  CEffectSprite1 m_TopSprite;
  CEffectSprite1 m_BottomSprite;
  int m_Step = 0;
  int m_SwingAlpha = 0;
  int m_SwingAngle = 0;  // 512ths of a turn
  int m_SwingPhase = 0;
  CAccelInterpolator m_SpinCurve;
  bool m_BackdropAcquired = false;
};

// Opens both title sounds and fades them in endlessly at 30 % and 20 % of the effects volume.
void StartTitleSounds(CGameMain* game, int fadeInMs, bool onlyWhenStopped);
