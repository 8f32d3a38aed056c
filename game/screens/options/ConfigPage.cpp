/*
 * Carries a page through its life: SetOwner links it to the screen, SlideIn starts it from the
 * right, and _StepSlide moves it each frame until it is shown or removed. The page's state decides
 * both whether _ForClicks acts and whether the painter draws through the slide matrix. The free
 * functions turn bar values into pixels and back and cut buttons from the shared sheets.
 */
#include "game/screens/options/ConfigPage.h"

#include <algorithm>

#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

namespace {

constexpr int kSlideFrames = 20;

}  // namespace

// Returning false for a negative cell keeps the base class from being asked to draw a cell that is
// not on the sheet.
bool CConfigButton::_DrawStatePlain(int state, int x, int y, D3DCOLOR color) {
  if (m_Source.cells[state].row < 0 || m_Source.cells[state].column < 0) return false;
  return CImageButton::_DrawStatePlain(state, x, y, color);
}

bool CConfigButton::_DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) {
  if (m_Source.cells[state].row < 0 || m_Source.cells[state].column < 0) return false;
  return CImageButton::_DrawStateWithMatrix(state, matrix, color);
}

void CPagePainter::Image(CImage& image, int x, int y, D3DCOLOR color) const {
  if (!image.IsCreated()) return;
  if (m_Matrix != nullptr)
    image.DrawWithMatrix(x, y, *m_Matrix, color);
  else
    image.Draw(x, y, color);
}

void CPagePainter::Button(CButtonBase& button) const {
  if (m_Matrix != nullptr)
    button.DrawTransformed(0xFFFFFFFFu, *m_Matrix);
  else
    button.Draw(0xFFFFFFFFu);
}

void CPagePainter::Cell(const CCellImage& cells, int column, int row, int x, int y) const {
  if (m_Matrix != nullptr)
    cells.DrawCellTransformed(column, row, x, y, *m_Matrix, 0xFFFFFFFFu);
  else
    cells.DrawCell(column, row, x, y, 0xFFFFFFFFu);
}

void CPagePainter::Fill(CImage& fill, int x, int y, int value) const {
  if (!fill.IsCreated()) return;
  // Values below 5 give no steps and draw nothing; 100 or more takes the whole picture.
  const int steps = std::clamp(value / 5, 0, 20);
  auto [w, h] = fill.GetSize();
  if (steps == 20) {
    Image(fill, x, y);
    return;
  }
  // For w = 199 and value 55 there are 11 steps, so 200 * 11 / 20 = 110 pixels are drawn.
  const int width = std::min((w + 1) * steps / 20, w);
  if (width <= 0) return;
  const RECT source{0, 0, width, h}, destination{x, y, x + width, y + h};
  if (m_Matrix != nullptr)
    fill.DrawStretchWithMatrix(destination, source, *m_Matrix, 0xFFFFFFFFu);
  else
    fill.DrawStretch(destination, source, 0xFFFFFFFFu);
}

// With a width of 200, a pointer 100 pixels in gives 100 * 20 / 200 = 10, then 10 * 5 + 5 = 55.
// The cap holds the far edge, which would give 105, at 100.
int BarValueAt(int x, int left, int width) {
  if (x - left < 3 || width <= 0) return 0;
  return std::min((x - left) * 20 / width * 5 + 5, 100);
}

bool IsOnBar(CImage& fill, int left, int top, int x, int y) {
  if (!fill.IsCreated()) return false;
  auto [w, h] = fill.GetSize();
  return x >= left && x < left + w && y >= top && y < top + h;
}

// A disabledRow of -1 suits a CConfigButton, whose drawing skips negative cells.
void SetUpPageButton(CImageButton& button, IImage* sheet, int column, int disabledRow, int x, int y) {
  button.Create(sheet, 14, 3, column, 0, column, 1, column, 2, column, 2, column, disabledRow);
  button.SetCanTurnOff(false);
  button.SetPosition(x, y);
}

void SetUpArrow(CImageButton& button, IImage* sheet, int column, int x, int y) {
  button.Create(sheet, 2, 3, column, 0, column, 1, column, 2, column, 2, column, -1);
  button.SetCanTurnOff(false);
  button.SetMomentary(true);
  button.SetPosition(x, y);
}

CConfigPage::CConfigPage() { MatrixIdentity(m_Matrix); }

CConfigPage::~CConfigPage() = default;

void CConfigPage::SetOwner(CConfigScene* owner, int number) {
  m_Owner = owner;
  m_Number = number;
}

void CConfigPage::SlideIn() {
  m_State = kSlidingIn;
  m_Slide.Set(800, 0, -kSlideFrames);
  // The matrix is set here as well as in each step, so a draw before the first step already finds
  // the page at its starting place.
  MatrixTranslation(m_Matrix, static_cast<float>(m_Slide.GetValue()), 0.0f, 0.0f);
}

void CConfigPage::SetShown() { m_State = kShown; }

void CConfigPage::SlideOut() {
  m_State = kSlidingOut;
  m_Slide.Set(0, -800, -kSlideFrames);
  MatrixTranslation(m_Matrix, static_cast<float>(m_Slide.GetValue()), 0.0f, 0.0f);
}

void CConfigPage::Remove() {
  // The page object lives on until its owner's update ends; this state keeps _DrawPanel and
  // _ForClicks from using it meanwhile.
  m_State = kGone;
  if (m_Owner != nullptr) m_Owner->GetPages().Kill(m_Number);
}

void CConfigPage::_StepSlide() {
  if (m_State != kSlidingIn && m_State != kSlidingOut) return;
  m_Slide.Next();
  MatrixTranslation(m_Matrix, static_cast<float>(m_Slide.GetValue()), 0.0f, 0.0f);
  if (!m_Slide.IsAtEnd()) return;
  if (m_State == kSlidingIn)
    SetShown();
  else
    Remove();
}

// Needs SetOwner to have run, which the page factory does right after making the page.
CGameMain* CConfigPage::_Game() const { return m_Owner->GetGame(); }

CConfigData& CConfigPage::_Config() const { return *_Game()->GetConfig(); }

IImage* CConfigPage::_PageSheet() const { return &m_Owner->GetPageSheet(); }

void CConfigPage::_GetInput(int* x, int* y, bool* decide) const {
  _Game()->GetPointer(x, y);
  *decide = _Game()->IsDecidePressed();
}

void CConfigPage::_StepButtons(std::span<CConfigButton> buttons) {
  int x = -1, y = -1;
  bool decide = false;
  _GetInput(&x, &y, &decide);
  for (CConfigButton& button : buttons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  // Stepped after the buttons, so a _ForClicks that follows already sees the new state on the
  // frame a slide ends.
  _StepSlide();
}

void CConfigPage::_PlaySelect() const { _Game()->PlaySelectSe(); }

void CConfigPage::_PlayDecide() const { _Game()->PlayDecideSe(); }

void CConfigPage::_ShowSwitch(CButtonBase& on, CButtonBase& off, bool value) {
  if (value) {
    on.TurnOn();
    off.TurnOff();
  } else {
    on.TurnOff();
    off.TurnOn();
  }
}

void CConfigPage::_DrawPanel(CImage& panel, std::span<CConfigButton> buttons) const {
  if (m_State == kGone) return;
  const CPagePainter paint = _Painter();
  paint.Image(panel, 0, 88);
  for (CConfigButton& button : buttons) paint.Button(button);
}

bool CConfigPage::_IsLeftHeld() const { return _Game()->GetMouse().IsLeftDown(); }
