// Page 4 of the options screen: what the cancel input does in the talk scene, one of five
// actions (hide the message window, the message history, skip while held, the save screen,
// the load screen).
#pragma once

#include <array>

#include "game/screens/options/ConfigPage.h"

class CChoiceConfigPage : public CConfigPage {
 public:
  static constexpr int kButtons = 5;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  CButtonBase& GetButton(int k) { return m_Buttons[static_cast<size_t>(k)]; }

 private:
  CImage m_Panel;
  std::array<CConfigButton, kButtons> m_Buttons;
};
