// Page 5 of the options screen: a panel with three digits and one button that opens the maker's
// web page in the desktop's browser, leaving full screen first so the browser can be seen.
#pragma once

#include <array>

#include "game/screens/options/ConfigPage.h"

class CLinkConfigPage : public CConfigPage {
 public:
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  CButtonBase& GetButton() { return m_Button; }
  // The address the button opens (a setting of the build).
  static const char* MakerUrl();

 private:
  CImage m_Panel;
  CConfigButton m_Button;
  CImage m_ButtonPicture;
  CImage m_DigitStrip;
  std::array<CCellImage, 3> m_Digits;
};
