/*
 * Runs the grid of cells, the category and page buttons and the tab bar, while a derived class
 * supplies the entries and draws their contents. Choosing a category loads its entries and goes
 * back to the first page; choosing a page resets the opacities and the hover. Update moves the tab
 * bar and buttons first, then handles the cells, then acts on the buttons, and m_Leaving ends
 * input handling once an exit has begun. An entry's index is 24 times the page plus the cell.
 */
#include "game/screens/gallery/GalleryGridScene.h"

#include <algorithm>

#include "game/shell/GameMain.h"

namespace {

constexpr int kNumberX[6] = {73, 193, 314, 434, 553, 674};
constexpr int kNumberY[4] = {93, 214, 333, 454};
// Added or taken once per update: from 128 a cell reaches 248 after five updates and is capped at
// 255 on the sixth.
constexpr int kOpacityStep = 24;

}  // namespace

CGalleryGridScene::~CGalleryGridScene() {
  // A scene destroyed before _StartGrid ran has taken no backdrop and must not release one.
  if (m_BackdropTaken) m_Game->ReleaseMenuBackdrop();
}

// Cells count along the rows: cell 13 is column 1, row 2, so it stands at 162, 328.
POINT CGalleryGridScene::CellPosition(int cell) { return {42 + 120 * (cell % 6), 88 + 120 * (cell / 6)}; }

POINT CGalleryGridScene::HoverPosition(int cell) {
  const int c = cell % 6, r = cell / 6;
  // The picture starts 102 pixels right of its cell's left edge, except in the last column, where
  // the cell stands at 642 and the picture goes to its left at 536.
  return {c < 5 ? 144 + 120 * c : 536, 88 + 120 * r};
}

void CGalleryGridScene::_StartGrid(const char* heading, int ownTab) {
  m_Game->AcquireMenuBackdrop(true, true);
  m_BackdropTaken = true;
  m_Dim.Create(kHalfBlack);
  m_Heading.LoadFile(heading, false, false);
  m_HeaderStrip.LoadFile("obj\\c000_003.bmp", false, false);
  m_TabBar.Setup(m_Game, ownTab, false);
  m_ButtonSheet.LoadFile("obj\\c000_017.bmp", false, false);
  for (int j = 0; j < kButtons; ++j) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(j)];
    // Button j takes its five pictures from column j of the sheet, rows 0 to 4.
    button.Create(&m_ButtonSheet, 10, 5, j, 0, j, 1, j, 2, j, 3, j, 4);
    // Two lines of five: button 7 is the third of the lower line, at 568, 40.
    button.SetPosition(424 + 72 * (j % 5), j < 5 ? 12 : 40);
    button.SetCanTurnOff(false);
  }
  m_Frame.LoadFile("obj\\c000_018.bmp", false, false);
  m_NumberSheet.LoadFile("obj\\c000_019.bmp", false, false);
  m_Numbers.Init(&m_NumberSheet, 10, 1);
  // Comes after the buttons are created, because selecting turns them on and off.
  SelectCategory(0);
}

void CGalleryGridScene::SelectCategory(int category) {
  m_Category = std::clamp(category, 0, kCategories - 1);
  // The list is replaced here, so the page and hover that referred to the old one are reset
  // afterwards.
  _LoadCategory(m_Category);
  SelectPage(0);
  for (int j = 0; j < kCategories; ++j)
    if (j == m_Category)
      m_Buttons[static_cast<size_t>(j)].TurnOn();
    else
      m_Buttons[static_cast<size_t>(j)].TurnOff();
  _ReleaseHover();
}

void CGalleryGridScene::SelectPage(int page) {
  m_Page = std::clamp(page, 0, kPages - 1);
  // Page buttons follow the six category buttons: page 1 is button 7, and button 9 is left for
  // back.
  for (int k = 0; k < kPages; ++k)
    if (k == m_Page)
      m_Buttons[static_cast<size_t>(kCategories + k)].TurnOn();
    else
      m_Buttons[static_cast<size_t>(kCategories + k)].TurnOff();
  m_Opacity.fill(kMinOpacity);
  _ReleaseHover();
}

void CGalleryGridScene::_ReleaseHover() {
  m_Hovered = -1;
  m_HoverPicture.Release();
}

void CGalleryGridScene::Update() {
  m_Game->UpdateMenuBackdrop();
  // Checked after the backdrop update, so the backdrop goes on being updated while the scene is on
  // its way out.
  if (m_Leaving) return;
  int x = -1, y = -1;
  m_Game->GetPointer(&x, &y);
  const bool decide = m_Game->IsDecidePressed();
  const bool busy = m_Game->IsSceneBusy();
  m_TabBar.Update(busy ? -1 : x, busy ? -1 : y, !busy && decide);
  for (int j = 0; j < kButtons; ++j) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(j)];
    // A page button without cells gets a pointer of -1, -1 and no decide: with 30 entries, pages 0
    // and 1 take input and page 2 does not.
    const bool takes = j < kCategories || j == kBackButton || IsPageShown(j - kCategories);
    button.Update(takes ? x : -1, takes ? y : -1, takes && decide);
    button.Tick();
  }
  if (busy) return;
  if (m_TabBar.Act()) {
    m_Leaving = true;
    return;
  }
  _UpdateCells(x, y, decide);
  if (m_Game->IsSceneBusy()) return;  // a cell opened
  for (int j = 0; j < kButtons; ++j) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(j)];
    if (button.IsEntered()) m_Game->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    if (j < kCategories) {
      SelectCategory(j);
    } else if (j < kBackButton) {
      SelectPage(j - kCategories);
    } else {
      m_Leaving = true;
      m_Game->PopScene(kFade15);
      // Returning here keeps a cancel press in the same update from popping a second time.
      return;
    }
  }
  if (m_Game->IsCancelPressed()) {
    m_Leaving = true;
    m_Game->PopScene(kFade15);
    m_Game->PlayCancelSe();
  }
}

void CGalleryGridScene::_UpdateCells(int x, int y, bool decide) {
  // Without a frame picture the size is zero, so no cell can contain the pointer.
  const auto [frameW, frameH] = m_Frame.IsCreated() ? m_Frame.GetSize() : std::pair<int, int>{0, 0};
  bool anyHeld = false;
  for (int cell = 0; cell < kCells; ++cell) {
    const int entry = kCells * m_Page + cell;
    // Cells that cannot be opened are passed over and stay at the opacity SelectPage gave them.
    if (entry >= EntryCount() || !_IsEntryOpenable(entry)) continue;
    int& opacity = m_Opacity[static_cast<size_t>(cell)];
    const POINT at = CellPosition(cell);
    const bool inside = x >= at.x && x < at.x + frameW && y >= at.y && y < at.y + frameH;
    if (!inside) {
      opacity = std::max(kMinOpacity, opacity - kOpacityStep);
      continue;
    }
    anyHeld = true;
    // The sound and the file load happen just when the pointer reaches a new cell, not on every
    // update it rests there.
    if (m_Hovered != cell) {
      m_Game->PlaySelectSe();
      m_HoverPicture.LoadFile(_HoverPath(entry), false, false);
    }
    m_Hovered = cell;
    opacity = std::min(kMaxOpacity, opacity + kOpacityStep);
    if (decide) {
      m_Game->PlayDecideSe();
      // The hover is dropped before opening, so its picture is gone by the time the next scene is
      // pushed. The return lets one press open one cell at most.
      _ReleaseHover();
      _OpenEntry(entry);
      return;
    }
  }
  if (!anyHeld && m_Hovered >= 0) _ReleaseHover();
}

void CGalleryGridScene::Draw() {
  m_Game->DrawMenuBackdrop();
  m_Dim.Draw();
  if (m_Heading.IsCreated()) m_Heading.Draw(0, 0, 0xFFFFFFFFu);
  if (m_HeaderStrip.IsCreated()) m_HeaderStrip.Draw(280, 0, 0xFFFFFFFFu);
  m_TabBar.Draw();
  for (int j = 0; j < kButtons; ++j)
    if (j < kCategories || j == kBackButton || IsPageShown(j - kCategories))
      m_Buttons[static_cast<size_t>(j)].Draw(0xFFFFFFFFu);
  for (int cell = 0; cell < kCells; ++cell) {
    const int entry = kCells * m_Page + cell;
    if (entry >= EntryCount()) break;
    const D3DCOLOR color = CellColor(m_Opacity[static_cast<size_t>(cell)]);
    const POINT at = CellPosition(cell);
    if (m_Frame.IsCreated()) m_Frame.Draw(at.x, at.y, color);
    // Shown from 1 and always as two digits: entry 6 draws 0 and 7.
    const int number = std::min(entry + 1, 99);
    const int c = cell % 6, r = cell / 6;
    m_Numbers.DrawCell(number / 10, 0, kNumberX[c], kNumberY[r], color);
    m_Numbers.DrawCell(number % 10, 0, kNumberX[c] + 13, kNumberY[r] + 5, color);
    _DrawEntry(entry, cell, color);
  }
  // Drawn after the loop so that the picture lies over the neighbouring cells.
  if (m_Hovered >= 0 && m_HoverPicture.IsCreated()) {
    const POINT at = HoverPosition(m_Hovered);
    m_HoverPicture.Draw(at.x, at.y, 0xFFFFFFFFu);
  }
}

void CGalleryGridScene::Restore() {
  // Must use the same colour as _StartGrid, or the dimming changes after a restore.
  m_Dim.Create(kHalfBlack);
  m_TabBar.Restore();
  for (CFlashImageButton& button : m_Buttons) button.Restore();
}
