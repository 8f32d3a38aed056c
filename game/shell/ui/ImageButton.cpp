/*
 * Turns pointer and decide input into button state, and that state into one of five pictures.
 * CButtonBase holds the flags, position and hit rectangle; CImageButton draws cells from a
 * borrowed sheet, while CMultiImageButton copies each cell into an image of its own. Update comes
 * first in a frame and renews the event flags, Tick then counts a momentary button's hold, and
 * drawing picks the picture from the state. The flash variants also scale the picture for a moment
 * after the pointer enters.
 */
#include "game/shell/ui/ImageButton.h"

#include "engine/effects/FadeZoomEffects.h"
#include "engine/foundation/SinTable.h"

// ---------------------------------------------------------------------------------------------
// CButtonBase

CButtonBase::~CButtonBase() = default;

// Only the source and the state go. Settings such as momentary and the hold length stay, so a
// Create, which starts with Release, does not lose them.
void CButtonBase::Release() {
  m_Source = ButtonSource{};
  m_Hover = m_Entered = m_On = m_TurnedOn = m_TurnedOff = m_Disabled = 0;
  m_HoldCounter = 0;
}

// Replaces a rectangle given to SetHitRect, so a custom one has to be set after the position.
void CButtonBase::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
  auto [width, height] = GetSize();
  m_HitRect = RECT{x, y, x + width, y + height};
}

void CButtonBase::SetHitRect(int left, int top, int right, int bottom) { m_HitRect = RECT{left, top, right, bottom}; }

bool CButtonBase::_InHitRect(int x, int y) const {
  // Right and bottom lie outside: a button at x 10 with width 20 takes 10 to 29.
  return m_HitRect.left <= x && x < m_HitRect.right && m_HitRect.top <= y && y < m_HitRect.bottom;
}

// Whether a click would change the button now. A momentary button that is on is locked until Tick
// turns it off.
bool CButtonBase::_CanReact() {
  if (!IsCreated() || m_Disabled) return false;
  if (m_On && !m_CanTurnOff) return false;
  if (!m_On && !m_CanTurnOn) return false;
  if (m_Momentary && m_On) return false;
  return true;
}

bool CButtonBase::IsPointerOver(int x, int y) { return _CanReact() && HitTest(x, y); }

bool CButtonBase::IsHover() { return _CanReact() && m_Hover != 0; }

bool CButtonBase::IsEntered() { return IsCreated() && m_Entered != 0; }
bool CButtonBase::IsOn() { return IsCreated() && m_On != 0; }
bool CButtonBase::IsTurnedOn() { return IsCreated() && m_TurnedOn != 0; }
bool CButtonBase::IsTurnedOff() { return IsCreated() && m_TurnedOff != 0; }
bool CButtonBase::IsDisabled() { return IsCreated() && m_Disabled != 0; }

// Leaves m_TurnedOn alone, so turning a button on from code is not reported as a click; Update
// sets that flag itself. It also enables a disabled button.
void CButtonBase::TurnOn() {
  if (!IsCreated()) return;
  m_On = 1;
  m_Disabled = 0;
  m_HoldCounter = 0;
}

void CButtonBase::TurnOff() {
  if (!IsCreated()) return;
  m_On = 0;
  m_Disabled = 0;
  m_HoldCounter = 0;
}

// m_On stays as it was; a later TurnOn or TurnOff enables the button and sets it anew.
void CButtonBase::Disable() {
  if (!IsCreated()) return;
  m_Disabled = 1;
  m_HoldCounter = 0;
}

void CButtonBase::Update(int x, int y, bool decide) {
  if (!IsCreated()) return;
  // Read before the flags are cleared, because an entry needs the hover of the previous update.
  const bool wasHover = IsHover();
  // Cleared ahead of the disabled test, so a button disabled right after a click does not go on
  // reporting it.
  m_Hover = m_Entered = m_TurnedOn = m_TurnedOff = 0;
  if (m_Disabled) return;
  if (decide && IsPointerOver(x, y)) {
    if (m_On) {
      TurnOff();
      m_TurnedOff = 1;
    } else {
      TurnOn();
      m_TurnedOn = 1;
    }
  }
  // The raw hit, even while the button cannot react: IsHover filters it.
  if (HitTest(x, y)) m_Hover = 1;
  // Goes by the state after the click. As m_Hover keeps the raw hit through a momentary hold, the
  // first update after the hold finds wasHover true and reports no second entry under a resting
  // pointer.
  if (!wasHover && IsPointerOver(x, y)) m_Entered = 1;
}

void CButtonBase::Tick() {
  if (!IsCreated() || m_Disabled) return;
  if (m_Momentary && m_On) {
    // Counted before the test: with m_HoldFrames at 5 the button goes off in the fifth Tick after
    // the click, the one in the click's own frame included.
    if (++m_HoldCounter >= m_HoldFrames) {
      TurnOff();
      m_TurnedOff = 1;
    }
  } else {
    m_HoldCounter = 0;
  }
}

// IsHover is false while the button cannot react, so a momentary button held on shows the plain on
// picture even under the pointer.
int CButtonBase::GetStateIndex() {
  if (m_Disabled) return kButtonDisabled;
  const bool hover = IsHover();
  if (m_On) return hover ? kButtonOnHover : kButtonOn;
  return hover ? kButtonHover : kButtonNormal;
}

void CButtonBase::DrawTransformed(D3DCOLOR color, const Matrix4& matrix) {
  if (!IsCreated()) return;
  Matrix4 position, combined;
  MatrixTranslation(position, static_cast<float>(m_X), static_cast<float>(m_Y), 0.0f);
  matrix.Multiply(combined, position);
  const int state = GetStateIndex();
  // Equal only when the caller's matrix changes nothing; the button is then drawn at its
  // whole-pixel position without a matrix.
  if (IsSameMatrix(combined, position))
    _DrawStatePlain(state, m_X, m_Y, color);
  else
    _DrawStateWithMatrix(state, combined, color);
}

void CButtonBase::Draw(D3DCOLOR color) {
  Matrix4 identity;
  MatrixIdentity(identity);
  DrawTransformed(color, identity);
}

// _Recreate goes through Create, which clears the state and moves the button to 0, 0, so both are
// saved here and written back. The hold counter is not saved and starts again from 0.
void CButtonBase::Restore() {
  if (!IsCreated()) return;
  const uint8_t entered = m_Entered, on = m_On, turnedOn = m_TurnedOn, turnedOff = m_TurnedOff,
                disabled = m_Disabled, hover = m_Hover;
  const int32_t x = m_X, y = m_Y;
  const RECT hitRect = m_HitRect;
  _Recreate();
  m_Entered = entered;
  m_On = on;
  m_TurnedOn = turnedOn;
  m_TurnedOff = turnedOff;
  m_Disabled = disabled;
  m_Hover = hover;
  m_X = x;
  m_Y = y;
  m_HitRect = hitRect;
}

// ---------------------------------------------------------------------------------------------
// CImageButton

CImageButton::~CImageButton() = default;

void CImageButton::Release() {
  CButtonBase::Release();
  m_Cells.Clear();
}

// Follows the sheet: once its owner releases it, the button stops reacting and drawing.
bool CImageButton::IsCreated() { return m_Source.image != nullptr && m_Source.image->IsCreated(); }

std::pair<int, int> CImageButton::GetSize() { return m_Cells.GetCellSize(); }

bool CImageButton::Create(IImage* image, int columns, int rows, int c0, int r0, int c1, int r1, int c2, int r2,
                          int c3, int r3, int c4, int r4) {
  Release();
  if (image == nullptr) return false;
  m_Source.image = image;
  // A grid of at least one by one keeps the cell size divisions valid.
  m_Source.columns = columns < 1 ? 1 : columns;
  m_Source.rows = rows < 1 ? 1 : rows;
  const int cells[kButtonStateCount][2] = {{c0, r0}, {c1, r1}, {c2, r2}, {c3, r3}, {c4, r4}};
  for (int i = 0; i < kButtonStateCount; ++i) m_Source.cells[i] = ButtonCell{cells[i][0], cells[i][1]};
  m_Cells.Init(image, m_Source.columns, m_Source.rows);
  // Has to follow Init, because the hit rectangle takes its size from the cell.
  SetPosition(0, 0);
  return true;
}

bool CImageButton::HitTest(int x, int y) {
  if (!IsCreated() || !_InHitRect(x, y)) return false;
  return !m_AlphaHitTest || AlphaHitTest(x, y);
}

bool CImageButton::AlphaHitTest(int x, int y) {
  if (!IsCreated()) return false;
  if (!m_Source.image->GetUseAlpha()) return true;
  // GetStateIndex reads the stored hover flag and does no hit test, so this does not call itself.
  // The clickable shape is that of the picture for the current state.
  const ButtonCell& cell = m_Source.cells[GetStateIndex()];
  return (m_Cells.GetCellPixel(cell.column, cell.row, x - m_X, y - m_Y) >> 24) != 0;
}

bool CImageButton::_DrawStatePlain(int state, int x, int y, D3DCOLOR color) {
  const ButtonCell& cell = m_Source.cells[state];
  return m_Cells.DrawCell(cell.column, cell.row, x, y, color);
}

bool CImageButton::_DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) {
  const ButtonCell& cell = m_Source.cells[state];
  // Drawn at 0, 0 because the matrix already holds the button's position.
  return m_Cells.DrawCellTransformed(cell.column, cell.row, 0, 0, matrix, color);
}

void CImageButton::_Recreate() {
  // A copy, since Create begins with a Release that empties m_Source.
  const ButtonSource s = m_Source;
  Create(s.image, s.columns, s.rows, s.cells[0].column, s.cells[0].row, s.cells[1].column, s.cells[1].row,
         s.cells[2].column, s.cells[2].row, s.cells[3].column, s.cells[3].row, s.cells[4].column, s.cells[4].row);
}

// ---------------------------------------------------------------------------------------------
// CMultiImageButton

CMultiImageButton::~CMultiImageButton() = default;

void CMultiImageButton::Release() {
  CButtonBase::Release();
  for (CImage& image : m_Images) image.Release();
}

// The first image stands for all five. The sheet is not asked, as the cells are copies.
bool CMultiImageButton::IsCreated() { return m_Images[0].IsCreated(); }

std::pair<int, int> CMultiImageButton::GetSize() {
  if (!m_Images[0].IsCreated()) return {0, 0};
  return m_Images[0].GetSize();
}

bool CMultiImageButton::Create(const ButtonSource& source) {
  Release();
  if (source.image == nullptr) return false;
  m_Source = source;
  if (m_Source.columns < 1) m_Source.columns = 1;
  if (m_Source.rows < 1) m_Source.rows = 1;
  auto [width, height] = source.image->GetSize();
  const int cellWidth = width / m_Source.columns, cellHeight = height / m_Source.rows;
  for (int i = 0; i < kButtonStateCount; ++i) {
    CImage& image = m_Images[i];
    if (!image.Create(cellWidth, cellHeight, false)) continue;
    image.Fill(0);
    const ButtonCell& cell = m_Source.cells[i];
    // A negative column or row marks a state without a picture; its image stays filled with 0.
    if (cell.column >= 0 && cell.row >= 0)
      image.CopyFrom(source.image, 0, 0, cellWidth * cell.column, cellHeight * cell.row, cellWidth, cellHeight);
  }
  SetPosition(0, 0);
  return true;
}

bool CMultiImageButton::HitTest(int x, int y) {
  if (!IsCreated() || !_InHitRect(x, y)) return false;
  return !m_AlphaHitTest || AlphaHitTest(x, y);
}

bool CMultiImageButton::AlphaHitTest(int x, int y) {
  if (!IsCreated()) return false;
  CImage& image = m_Images[GetStateIndex()];
  if (!image.GetUseAlpha()) return true;
  return (image.GetPixel(x - m_X, y - m_Y) >> 24) != 0;
}

bool CMultiImageButton::_DrawStatePlain(int state, int x, int y, D3DCOLOR color) {
  return m_Images[state].Draw(x, y, color);
}

bool CMultiImageButton::_DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) {
  return m_Images[state].DrawWithMatrix(0, 0, matrix, color);
}

void CMultiImageButton::_Recreate() {
  // Create releases m_Source before it reads its argument, so handing it m_Source itself would
  // give it an empty source.
  const ButtonSource source = m_Source;
  Create(source);
}

// ---------------------------------------------------------------------------------------------
// Flash

void CButtonFlash::Tick(CButtonBase& button) {
  if (!button.IsCreated() || button.IsDisabled()) return;
  if (button.IsEntered()) {
    // An entry on a momentary button that is held on stops the flash instead of starting one.
    if (button.IsMomentary() && button.IsOn()) {
      m_Flashing = 0;
    } else {
      m_Flashing = 1;
      m_Interpolator.Set(0, 128, 8);
    }
  }
  // Stepped only under the pointer: when it leaves early the value stays where it is, and the next
  // entry starts again from 0.
  if (m_Flashing && button.IsHover()) {
    m_Interpolator.Next();
    if (m_Interpolator.IsAtEnd()) m_Flashing = 0;
  }
}

Matrix4 CButtonFlash::GetMatrix(CButtonBase& button) const {
  const int v = m_Interpolator.GetValue();
  auto [width, height] = button.GetSize();
  const float halfWidth = static_cast<float>(width) / 2.0f, halfHeight = static_cast<float>(height) / 2.0f;
  // With 512 steps to a full turn, v = 0 gives 1.5 wide by 0.5 high and v = 128 gives 1 by 1, so
  // the button starts flat and wide and settles to its own size.
  const float sx = 1.0f + Sin512(128 - v) / 2.0f;
  const float sy = (1.0f + Sin512(256 - v)) / 2.0f;
  Matrix4 toCentre, scale, back, result;
  MatrixTranslation(toCentre, -halfWidth, -halfHeight, 0.0f);
  MatrixScaling(scale, sx, sy, 1.0f);
  MatrixTranslation(back, halfWidth, halfHeight, 0.0f);
  // Moving the centre to the origin, scaling and moving back keeps the centre in place; for a 100
  // x 40 button the shift is 50 and 20.
  toCentre.Multiply(result, scale);
  result.Multiply(result, back);
  return result;
}

namespace {

// The flash is drawn smoothed; everything else on screen expects point sampling.
template <class Base>
void DrawFlashing(Base& button, CButtonFlash& flash, D3DCOLOR color, const Matrix4& matrix) {
  if (!flash.IsActive(button)) {
    // Naming Base picks the base class's draw, so the flashing DrawTransformed that called this is
    // not entered again.
    button.Base::DrawTransformed(color, matrix);
    return;
  }
  Matrix4 combined;
  // The flash comes first in the product, so it scales in the button's own pixels before the
  // caller's matrix acts; the base adds the position last.
  flash.GetMatrix(button).Multiply(combined, matrix);
  SetEffectTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  button.Base::DrawTransformed(color, combined);
  SetEffectTextureFilter(D3DTEXF_POINT, D3DTEXF_POINT);
}

}  // namespace

// The base goes first, so the flash sees a button whose hold ends in this tick as already off.
void CFlashImageButton::Tick() {
  CImageButton::Tick();
  m_Flash.Tick(*this);
}

void CFlashImageButton::DrawTransformed(D3DCOLOR color, const Matrix4& matrix) {
  DrawFlashing<CImageButton>(*this, m_Flash, color, matrix);
}

void CFlashMultiImageButton::Tick() {
  CMultiImageButton::Tick();
  m_Flash.Tick(*this);
}

void CFlashMultiImageButton::DrawTransformed(D3DCOLOR color, const Matrix4& matrix) {
  DrawFlashing<CMultiImageButton>(*this, m_Flash, color, matrix);
}
