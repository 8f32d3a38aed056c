// Page 3 of the options screen: the voices of each of the 16 characters on or off, an ON and an
// OFF button per character, each taking the pointer only on the left of its cell.
#pragma once

#include <array>

#include "game/screens/options/ConfigPage.h"

class CVoiceConfigPage : public CConfigPage {
 public:
  static constexpr int kCharacters = 16;
  static constexpr int kButtons = 2 * kCharacters;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  // Button 2i is character i's ON button, 2i + 1 its OFF button.
  CButtonBase& GetButton(int k) { return m_Buttons[static_cast<size_t>(k)]; }

 private:
  CImage m_Panel;
  std::array<CConfigButton, kButtons> m_Buttons;
};
