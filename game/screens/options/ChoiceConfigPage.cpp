#include "game/screens/options/ChoiceConfigPage.h"

#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

void CChoiceConfigPage::Start() {
  m_Panel.LoadFile("obj\\c000_032.bmp", false, false);
  // Button k chooses action k, from sheet column 9 + k.
  for (int k = 0; k < kButtons; ++k)
    SetUpPageButton(m_Buttons[static_cast<size_t>(k)], _PageSheet(), 9 + k, -1, 104 + 120 * k, 240);
  Refresh();
  SlideIn();
}

void CChoiceConfigPage::Refresh() {
  const int chosen = _Config().m_RightClick;
  for (int k = 0; k < kButtons; ++k) {
    if (k == chosen)
      m_Buttons[static_cast<size_t>(k)].TurnOn();
    else
      m_Buttons[static_cast<size_t>(k)].TurnOff();
  }
  _Game()->ApplyConfig();
}

void CChoiceConfigPage::Update() {
  int x = -1, y = -1;
  bool decide = false;
  _GetInput(&x, &y, &decide);
  for (CConfigButton& button : m_Buttons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  _StepSlide();
  if (m_State != kShown) return;
  for (int k = 0; k < kButtons; ++k) {
    CConfigButton& button = m_Buttons[static_cast<size_t>(k)];
    if (button.IsEntered()) _Game()->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    _Game()->PlayDecideSe();
    _Config().m_RightClick = k;
    Refresh();
  }
}

void CChoiceConfigPage::Draw() {
  if (m_State == kGone) return;
  const CPagePainter paint = _Painter();
  paint.Image(m_Panel, 0, 88);
  for (CConfigButton& button : m_Buttons) paint.Button(button);
}

void CChoiceConfigPage::Restore() {
  for (CConfigButton& button : m_Buttons) button.Restore();
}
