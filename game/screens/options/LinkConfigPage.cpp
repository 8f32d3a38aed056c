/*
 * Shows a panel whose button leaves full screen and hands an address to the shell. The button is
 * updated and ticked during the slides too, but Update acts on it only in the shown state.
 */
#include "game/screens/options/LinkConfigPage.h"

#include "engine/foundation/SystemUtil.h"
#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

#ifndef VELMORA_MAKER_URL
// Used only when the build has not defined the address already.
#define VELMORA_MAKER_URL "https://velmora.example/"
#endif

namespace {

struct DigitPlace {
  int cell, x, y;
};
// Row i gives the strip cell and the place for m_Digits[i].
const DigitPlace kDigits[3] = {{1, 486, 169}, {0, 521, 168}, {2, 544, 170}};

}  // namespace

const char* CLinkConfigPage::MakerUrl() { return VELMORA_MAKER_URL; }

void CLinkConfigPage::Start() {
  m_Panel.LoadFile("obj\\c000_033.bmp", false, false);
  m_ButtonPicture.LoadFile("obj\\c000_039.bmp", false, false);
  m_Button.Create(&m_ButtonPicture, 1, 3, 0, 0, 0, 1, 0, 2, 0, 2, 0, 2);
  // Momentary makes the button spring back by itself, and that turning off is what Update waits
  // for.
  m_Button.SetMomentary(true);
  m_Button.SetPosition(248, 312);
  m_DigitStrip.LoadFile("obj\\c000_038.bmp", false, false);
  for (CCellImage& digit : m_Digits) digit.Init(&m_DigitStrip, 11, 1);
  SlideIn();
}

void CLinkConfigPage::Update() {
  int x = -1, y = -1;
  bool decide = false;
  _GetInput(&x, &y, &decide);
  m_Button.Update(x, y, decide);
  m_Button.Tick();
  _StepSlide();
  if (m_State != kShown) return;
  if (m_Button.IsEntered()) _Game()->PlaySelectSe();
  // The page opens when the button springs back, four frames after the click.
  if (!m_Button.IsTurnedOff()) return;
  _Game()->PlayDecideSe();
  // The stored mode stays full screen: the next applying of the settings goes back to it.
  if (_Game()->GetFullScreenBits() != 0) _Game()->SetFullScreen(0);
  ShellExecuteFile(nullptr, MakerUrl(), "open");
}

void CLinkConfigPage::Draw() {
  if (m_State == kGone) return;
  const CPagePainter paint = _Painter();
  paint.Image(m_Panel, 72, 88);
  paint.Button(m_Button);
  for (size_t i = 0; i < m_Digits.size(); ++i) paint.Cell(m_Digits[i], kDigits[i].cell, 0, kDigits[i].x, kDigits[i].y);
}

void CLinkConfigPage::Restore() { m_Button.Restore(); }
