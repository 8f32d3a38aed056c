/*
 * Lays out an ON and an OFF button per character and lights each pair from the settings' voice
 * flags. A click writes its character's flag, then Refresh relights every pair and applies the
 * settings to the game.
 */
#include "game/screens/options/VoiceConfigPage.h"

#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

namespace {

// The right of each cell carries the character's name, which takes no click.
constexpr int kNameWidth = 45;

// Two columns of eight cells, ON left of OFF: k = 19 gives i = 9, so x = 568 + 88 = 656 and y =
// 157 + 32 = 189.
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
    // Trims the rectangle the button already has, so it must follow SetUpPageButton.
    button.SetHitRect(hit.left, hit.top + 4, hit.right - kNameWidth, hit.bottom - 4);
  }
  Refresh();
  SlideIn();
}

void CVoiceConfigPage::Refresh() {
  const CConfigData& config = _Config();
  for (int i = 0; i < kCharacters; ++i) {
    _ShowSwitch(m_Buttons[static_cast<size_t>(2 * i)], m_Buttons[static_cast<size_t>(2 * i + 1)],
                config.m_VoiceOn[i] != 0);
  }
  _Game()->ApplyConfig();
}

void CVoiceConfigPage::Update() {
  _StepButtons(m_Buttons);
  _ForClicks(m_Buttons, [this](int k) {
    // Clicking the button already on stores the same value again.
    _Config().m_VoiceOn[k / 2] = k % 2 == 0 ? 1 : 0;
    Refresh();
  });
}

void CVoiceConfigPage::Draw() {
  _DrawPanel(m_Panel, m_Buttons);
}

void CVoiceConfigPage::Restore() {
  for (CConfigButton& button : m_Buttons) button.Restore();
}
