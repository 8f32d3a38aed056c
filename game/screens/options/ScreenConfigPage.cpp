/*
 * Edits the window mode and four on/off settings through twelve buttons. A click changes the live
 * settings, then Refresh sets the buttons from them and applies them. Update also compares the
 * real window mode with the one seen a frame earlier, so changes from elsewhere reach the settings
 * as well.
 */
#include "game/screens/options/ScreenConfigPage.h"

#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

namespace {

struct ScreenButtonRow {
  int x, y, column;
};

const ScreenButtonRow kButtonRows[CScreenConfigPage::kButtons] = {
    {248, 157, 0}, {384, 157, 1}, {248, 205, 2}, {384, 205, 3}, {248, 253, 4}, {384, 253, 5},
    {248, 309, 4}, {384, 309, 5}, {248, 357, 4}, {384, 357, 5}, {248, 405, 4}, {384, 405, 5},
};

// The four switches, each an ON button (2k + 4) and an OFF button (2k + 5).
uint8_t CConfigData::*const kSwitches[4] = {&CConfigData::m_Effects, &CConfigData::m_ScriptWaits,
                                             &CConfigData::m_Confirm, &CConfigData::m_Hints};

}  // namespace

void CScreenConfigPage::Start() {
  m_Panel.LoadFile("obj\\c000_028.bmp", false, false);
  for (int k = 0; k < kButtons; ++k) {
    const ScreenButtonRow& row = kButtonRows[k];
    SetUpPageButton(m_Buttons[static_cast<size_t>(k)], _PageSheet(), row.column, 2, row.x, row.y);
  }
  Refresh();
  SlideIn();
  // Read after Refresh, which applies the settings, so that the first Update does not take that
  // for a change.
  m_RememberedMode = _Game()->GetFullScreenBits();
}

void CScreenConfigPage::Refresh() {
  const CConfigData& config = _Config();
  // The rows are window, 16 bits and 32 bits, the columns the first four buttons. Full screen at
  // 16 bits lights kFullScreen and k16Bit together.
  const bool modes[3][4] = {{true, false, false, false}, {false, true, true, false}, {false, true, false, true}};
  // A mode other than 0, 16 or 32 gives -1, which leaves the mode buttons as they are.
  const int mode = config.m_ScreenMode == 0 ? 0 : config.m_ScreenMode == 16 ? 1 : config.m_ScreenMode == 32 ? 2 : -1;
  if (mode >= 0)
    for (int k = 0; k < 4; ++k) {
      if (modes[mode][k])
        m_Buttons[static_cast<size_t>(k)].TurnOn();
      else
        m_Buttons[static_cast<size_t>(k)].TurnOff();
    }
  for (int s = 0; s < 4; ++s) {
    _ShowSwitch(m_Buttons[static_cast<size_t>(2 * s + 4)], m_Buttons[static_cast<size_t>(2 * s + 5)],
                config.*kSwitches[s] != 0);
  }
  _Game()->ApplyConfig();
}

void CScreenConfigPage::Update() {
  _StepButtons(m_Buttons);

  // The window may change its mode by itself (a minimised full screen comes back as a window).
  const int current = _Game()->GetFullScreenBits();
  // A mode clicked below takes effect after current was read, so it is noticed here on the next
  // frame and copied into the backup then.
  if (current != m_RememberedMode) {
    _Config().m_ScreenMode = current;
    m_Owner->GetBackup().m_ScreenMode = current;
    Refresh();
  }
  m_RememberedMode = current;

  _ForClicks(m_Buttons, [this](int k) {
    CConfigData& config = _Config();
    switch (k) {
      case kWindow: config.m_ScreenMode = 0; break;
      case kFullScreen: config.m_ScreenMode = 32; break;
      case k16Bit: config.m_ScreenMode = 16; break;
      case k32Bit: config.m_ScreenMode = 32; break;
      // Even buttons switch on, odd ones off: k = 9 gives (9 - 4) / 2 = 2, the third switch, and
      // stores 0.
      default: config.*kSwitches[(k - 4) / 2] = k % 2 == 0 ? 1 : 0; break;
    }
    if (k <= k32Bit) _Game()->SetFullScreen(config.m_ScreenMode);
    Refresh();
  });
}

void CScreenConfigPage::Draw() {
  _DrawPanel(m_Panel, m_Buttons);
}

void CScreenConfigPage::Restore() {
  for (CConfigButton& button : m_Buttons) button.Restore();
}
