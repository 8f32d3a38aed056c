#include "game/screens/options/VoiceConfigPage.h"

#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

namespace {

// The right of each cell carries the character's name, which takes no click.
constexpr int kNameWidth = 45;

POINT ButtonPosition(int k) {
  const int i = k / 2;
  const int x = (i < 8 ? 184 : 568) + (k % 2 == 0 ? 0 : 88);
  return POINT{x, 157 + 32 * (i % 8)};
}

}  // namespace

void CVoiceConfigPage::Start() {
  m_Panel.LoadFile("obj\\c000_031.bmp", false, false);
  for (int k = 0; k < kButtons; ++k) {
    CConfigButton& button = m_Buttons[static_cast<size_t>(k)];
    const POINT at = ButtonPosition(k);
    SetUpPageButton(button, _PageSheet(), k % 2 == 0 ? 4 : 5, -1, at.x, at.y);
    const RECT hit = button.GetHitRect();
    button.SetHitRect(hit.left, hit.top + 4, hit.right - kNameWidth, hit.bottom - 4);
  }
  Refresh();
  SlideIn();
}

void CVoiceConfigPage::Refresh() {
  const CConfigData& config = _Config();
  for (int i = 0; i < kCharacters; ++i) {
    const bool on = config.m_VoiceOn[i] != 0;
    CConfigButton& onButton = m_Buttons[static_cast<size_t>(2 * i)];
    CConfigButton& offButton = m_Buttons[static_cast<size_t>(2 * i + 1)];
    if (on) {
      onButton.TurnOn();
      offButton.TurnOff();
    } else {
      onButton.TurnOff();
      offButton.TurnOn();
    }
  }
  _Game()->ApplyConfig();
}

void CVoiceConfigPage::Update() {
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
    _Config().m_VoiceOn[k / 2] = k % 2 == 0 ? 1 : 0;
    Refresh();
  }
}

void CVoiceConfigPage::Draw() {
  if (m_State == kGone) return;
  const CPagePainter paint = _Painter();
  paint.Image(m_Panel, 0, 88);
  for (CConfigButton& button : m_Buttons) paint.Button(button);
}

void CVoiceConfigPage::Restore() {
  for (CConfigButton& button : m_Buttons) button.Restore();
}
