// The food sending (inner scene 15, inside the talk scene): once a month the player chooses how
// much food to send home. A panel shows the unit price, the food that fills the heroine to
// 100 %, the amount chosen with eight buttons, the money left and the resulting fullness; the
// amount is paid and the fullness becomes the month's food sufficiency. A dissatisfied heroine's
// friend first says so.
#pragma once

#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/Matrix.h"
#include "engine/graphics/Image.h"
#include "game/shell/StepTable.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "game/shell/ui/ImageButton.h"
#include "game/week/scene/GameScene.h"
#include "game/week/scene/SceneAdapter.h"

class CTalkScene;

class CFoodScreen : public CGameScene {
 public:
  enum PanelState : int { kHidden = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3 };
  static constexpr int kAmountButtons = 8;
  // The confirmation's kinds: enough food, and a fullness of 9 % or less.
  static constexpr int kDialogSend = 4, kDialogTooLittle = 5;

  CFoodScreen();
  ~CFoodScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  // The amount brought into bounds: not below 0, affordable at the unit price, not above the
  // food needed.
  static int Bounded(int amount, int unitPrice, int money, int required);
  // What a click does: an amount button's change, and the decide button.
  void ApplyAmountButton(int index);
  void Decide();
  // The confirmation's answers: send (button 0) or choose again (button 1).
  void Answer(int button);

  int GetStep() const { return m_Step; }
  int GetAmount() const { return m_Amount; }
  void SetAmount(int amount) { m_Amount = amount; }
  int GetPanelState() const { return m_PanelState; }
  CConfirmDialog& GetDialog() { return m_Dialog; }
  CFlashImageButton& GetAmountButton(int index) { return m_AmountButtons[index]; }
  CFlashImageButton& GetDecideButton() { return m_DecideButton; }

 private:
  CTalkScene* _Talk() const;
  CPlayData* _Data() const;
  void _Bound();
  void _SlideIn();
  void _SlideOut();
  void _PutPanel(bool shown);
  void _StepPanel();

  // The numbered steps as named rows; each work answers false while it waits.
  using StepRow = ScreenStepRow<CFoodScreen>;
  static std::span<const StepRow> _Steps();

  bool _WhileLayersChange(int32_t& next);
  bool _ShowAdvisor(int32_t& next);
  bool _SayAdvisorLine(int32_t& next);
  bool _HideAdvisor(int32_t& next);
  bool _GoOn(int32_t& next);
  bool _ShowGuide(int32_t& next);
  bool _OnCancelCloseDialog(int32_t& next);
  bool _PanelOut(int32_t& next);
  bool _SendFood(int32_t& next);
  bool _FadeToBlack(int32_t& next);
  bool _Leave(int32_t& next);
  bool _Stay(int32_t& next);
  void _DrawFigures(const Matrix4& transform, D3DCOLOR colour);

  int32_t m_Step = 0;
  int32_t m_PanelState = kHidden;
  Matrix4 m_Transform;
  int32_t m_Alpha = 0;
  CAccelInterpolator m_Slide;
  CLinearInterpolator m_AlphaSlide;
  CImage m_Panel;
  CImage m_Digits;
  CCellImage m_DigitCells;
  CImage m_DecidePicture;
  CFlashImageButton m_DecideButton;
  CImage m_AmountPicture;
  CFlashImageButton m_AmountButtons[kAmountButtons];
  CConfirmDialog m_Dialog;
  int32_t m_Amount = 0;
};

// The food screen's adapter: while the confirmation is up the screen takes the input first and
// the talk scene updates with the keyboard and mouse locked, so that one click never acts twice.
class CFoodSceneAdapter : public CSceneAdapter {
 public:
  CFoodSceneAdapter();
  void Update() override;
};
