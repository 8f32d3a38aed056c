/*
 * Lights the button whose index equals m_RightClick; a click stores its index in the live
 * settings, and Refresh then relights the row and applies them.
 */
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
  // A stored value outside 0..4 matches no button and leaves the whole row off.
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
  _StepButtons(m_Buttons);
  _ForClicks(m_Buttons, [this](int k) {
    _Config().m_RightClick = k;
    Refresh();
  });
}

void CChoiceConfigPage::Draw() {
  _DrawPanel(m_Panel, m_Buttons);
}

void CChoiceConfigPage::Restore() {
  for (CConfigButton& button : m_Buttons) button.Restore();
}
