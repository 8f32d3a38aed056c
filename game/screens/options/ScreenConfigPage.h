// Page 0 of the options screen: window or full screen (16 or 32 bits), and the switches for
// screen effects, script pauses, confirmations and hints. A change of the window's mode made
// anywhere is copied into the settings and into the screen's copy from its start, so cancel
// never undoes it.
#pragma once

#include <array>

#include "game/screens/options/ConfigPage.h"

class CScreenConfigPage : public CConfigPage {
 public:
  static constexpr int kButtons = 12;
  enum Button { kWindow, kFullScreen, k16Bit, k32Bit };

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  CButtonBase& GetButton(int k) { return m_Buttons[static_cast<size_t>(k)]; }

 private:
  CImage m_Panel;
  std::array<CConfigButton, kButtons> m_Buttons;
  int m_RememberedMode = 0;
};
