/*
 * Builds and runs a popup panel from a table of fixed layouts. SetLayout looks up a row, takes its
 * pictures, cuts the item buttons from sheets and asks the owner's rules which items to drop or
 * grey; it leaves the popup closed. Open and Close then start a fade and two zooms, which Update
 * steps until the state settles. UpdateInput should run before Update in a frame, because Update
 * ticks the buttons that have just been given the pointer. Pictures no longer in use go onto a
 * shelf, m_Kept, from which later layouts take them back.
 */
#include "game/shell/ui/ItemPopup.h"

#include <iterator>
#include <utility>

#include "engine/foundation/Matrix.h"
#include "game/shell/data/ParamBlock.h"

namespace {

// Item sheets, each of 5 rows (normal, hover, on, on and hover, disabled) and one column per item.
enum Sheet : int { kSheetA, kSheetB, kSheetC, kSheetD, kSheetE, kSheetNone = -1 };

// columns has to exceed the highest column the layouts use from the sheet: the first sheet has 18,
// for columns 0 to 17.
struct SheetSpec {
  const char* path;
  int columns;
};

// Indexed by Sheet, so the rows must stay in the order of that enum.
const SheetSpec kSheets[] = {
    {"obj\\h002_000.bmp", 18},
    {"obj\\m001_000.bmp", 29},
    {"obj\\m001_001.bmp", 2},
    {"obj\\m001_002.bmp", 2},
    {"obj\\m001_003.bmp", 2},
};

// x and y are screen coordinates, like the panel's own, not offsets from the panel.
struct ItemSpec {
  int sheet;
  int column;
  int x, y;
  bool momentary;
};

// value kPenalty stands for the part-time penalty at the time the layout is set.
constexpr int kPenalty = -1;

// With twoDigit false the number is drawn at firstX, firstY and the units place is not used.
struct NumberSpec {
  int value;
  bool twoDigit;
  int firstX, firstY;
  int unitsX, unitsY;
};

// anchor names the panel corner that stays still during the zoom: 0 top left, 1 bottom left, 2 top
// right, 3 bottom right. itemCount must not pass the 6 entries of items, nor numberCount the 2 of
// numbers.
struct LayoutSpec {
  const char* panel;
  int x, y;
  int anchor;
  int itemCount;
  ItemSpec items[6];
  bool extra;
  int extraX, extraY;
  int numberCount;
  NumberSpec numbers[2];
};

// The index of a row is the id given to SetLayout. The array size is fixed by kLayoutCount, so the
// count and the rows must change together: a row too few would leave a zeroed one at the end, with
// a null panel path. Rows may share a panel picture, as 12, 13 and 14 do.
const LayoutSpec kLayouts[CItemPopup::kLayoutCount] = {
    {"obj\\h001_016.bmp", 184, 152, 0, 2, {{kSheetA, 0, 256, 248, false}, {kSheetA, 1, 256, 288, false}}, false, 0, 0, 1,
     {{8, false, 486, 201, 0, 0}}},
    {"obj\\h001_017.bmp", 152, 128, 1, 4,
     {{kSheetA, 2, 224, 208, false}, {kSheetA, 3, 224, 248, false}, {kSheetA, 4, 224, 288, false}, {kSheetA, 5, 224, 328, false}}, true, 408,
     384, 1, {{6, false, 450, 171, 0, 0}}},
    {"obj\\h001_018.bmp", 424, 128, 0, 2, {{kSheetA, 6, 496, 232, false}, {kSheetA, 7, 496, 272, false}}, true, 682, 312, 0, {}},
    {"obj\\h001_019.bmp", 176, 128, 2, 4,
     {{kSheetA, 2, 224, 208, false}, {kSheetA, 3, 224, 248, false}, {kSheetA, 4, 224, 288, false}, {kSheetA, 5, 224, 328, false}}, true, 408,
     384, 1, {{6, false, 450, 170, 0, 0}}},
    {"obj\\h001_020.bmp", 376, 176, 1, 2, {{kSheetA, 8, 448, 280, false}, {kSheetA, 1, 448, 320, false}}, false, 0, 0, 1,
     {{5, false, 677, 229, 0, 0}}},
    {"obj\\h001_021.bmp", 320, 152, 2, 2, {{kSheetA, 9, 368, 272, false}, {kSheetA, 1, 368, 312, false}}, false, 0, 0, 2,
     {{10, true, 562, 198, 585, 195}, {kPenalty, true, 562, 231, 586, 227}}},
    {"obj\\h001_022.bmp", 32, 176, 3, 3, {{kSheetA, 10, 80, 240, false}, {kSheetA, 11, 80, 280, false}, {kSheetA, 12, 80, 320, false}},
     true, 248, 368, 0, {}},
    {"obj\\h001_023.bmp", 352, 152, 0, 2, {{kSheetA, 13, 424, 248, false}, {kSheetA, 1, 424, 288, false}}, false, 0, 0, 1,
     {{2, false, 654, 200, 0, 0}}},
    {"obj\\h001_024.bmp", 304, 176, 3, 2, {{kSheetA, 14, 352, 264, true}, {kSheetA, 15, 352, 304, true}}, true, 512,
     360, 0, {}},
    {"obj\\h001_025.bmp", 176, 176, 3, 2, {{kSheetA, 16, 224, 272, false}, {kSheetA, 17, 224, 312, false}}, false, 0, 0, 0, {}},
    {"obj\\m000_012.bmp", 368, 160, 1, 3, {{kSheetB, 0, 448, 224, false}, {kSheetB, 1, 448, 264, false}, {kSheetC, 0, 448, 304, false}},
     true, 608, 344, 0, {}},
    {"obj\\m000_013.bmp", 160, 160, 1, 3, {{kSheetB, 2, 240, 224, false}, {kSheetB, 3, 240, 264, false}, {kSheetB, 4, 240, 304, false}},
     true, 408, 352, 0, {}},
    {"obj\\m000_014.bmp", 336, 128, 1, 6,
     {{kSheetC, 1, 416, 144, false},
      {kSheetB, 6, 416, 184, false},
      {kSheetB, 7, 416, 224, false},
      {kSheetB, 8, 416, 264, false},
      {kSheetB, 9, 416, 304, false},
      {kSheetB, 10, 416, 344, false}},
     true, 592, 384, 0, {}},
    {"obj\\m000_014.bmp", 336, 128, 1, 4,
     {{kSheetB, 11, 416, 184, false}, {kSheetB, 12, 416, 224, false}, {kSheetB, 13, 416, 264, false}, {kSheetB, 14, 416, 304, false}}, true,
     592, 376, 0, {}},
    {"obj\\m000_014.bmp", 336, 128, 1, 4,
     {{kSheetB, 15, 416, 184, false}, {kSheetB, 16, 416, 224, false}, {kSheetB, 17, 416, 264, false}, {kSheetB, 18, 416, 304, false}}, true,
     592, 376, 0, {}},
    {"obj\\m000_015.bmp", 56, 152, 2, 2, {{kSheetB, 19, 96, 240, false}, {kSheetB, 1, 96, 280, false}}, true, 264, 336, 0, {}},
    {"obj\\m000_016.bmp", 72, 88, 3, 6,
     {{kSheetB, 5, 128, 144, false},
      {kSheetB, 20, 128, 184, false},
      {kSheetB, 21, 128, 224, false},
      {kSheetB, 22, 128, 264, false},
      {kSheetB, 1, 128, 304, false},
      {kSheetB, 23, 128, 344, false}},
     true, 304, 376, 0, {}},
    {"obj\\m000_017.bmp", 352, 152, 0, 1, {{kSheetB, 24, 424, 248, false}}, true, 608, 336, 0, {}},
    {"obj\\m000_018.bmp", 304, 176, 2, 2, {{kSheetB, 25, 352, 264, true}, {kSheetB, 26, 352, 304, true}}, true, 512,
     360, 0, {}},
    {"obj\\m000_019.bmp", 304, 176, 3, 2, {{kSheetB, 27, 352, 312, false}, {kSheetB, 28, 352, 272, false}}, false, 0, 0, 0, {}},
    {"obj\\m000_020.bmp", 40, 210, 3, 2, {{kSheetD, 0, 90, 260, false}, {kSheetD, 1, 90, 300, false}}, true, 120, 340, 0, {}},
    {"obj\\m000_020.bmp", 40, 210, 3, 2, {{kSheetE, 0, 90, 260, false}, {kSheetE, 1, 90, 300, false}}, true, 120, 340, 0, {}},
};

const char kExtraSheetPath[] = "obj\\h002_001.bmp";
const char kDigitSheetPath[] = "obj\\c000_038.bmp";
// A digit's value is its column in the sheet, so GetDigitPlacements uses columns 0 to 9.
constexpr int kDigitColumns = 11;
constexpr int kFadeFrames = 20;
// The zooms count in whole numbers, with 1024 for full size: a value of 512 draws at half scale.
constexpr int kZoomFull = 1024;

Matrix4 Translation(float x, float y) {
  Matrix4 m;
  MatrixTranslation(m, x, y, 0.0f);
  return m;
}

}  // namespace

// Neither pointer is owned. Both are read in SetLayout and not afterwards, so the block must be
// alive whenever a layout is set.
CItemPopup::CItemPopup(const CParamBlock* params, Rules rules) : m_Params(params), m_Rules(rules) {}

CItemPopup::~CItemPopup() { Reset(); }

// Users go before what they use: the extra button and the digit cells point at their sheets, so
// they are released before those pictures are moved to the shelf. m_Layout keeps its last id.
void CItemPopup::Reset() {
  m_State = kClosed;
  _KeepPicture(m_Panel, m_PanelPath, false);
  for (CFlashMultiImageButton& item : m_Items) item.Release();
  // The system memory flag must be the one the picture was taken with, true for item sheets and
  // false for the rest, because the shelf is asked for a path together with that flag.
  for (size_t i = 0; i < std::size(m_ItemSheets); ++i) _KeepPicture(m_ItemSheets[i], m_ItemSheetPaths[i], true);
  m_Extra.Release();
  _KeepPicture(m_ExtraSheet, m_ExtraSheetPath, false);
  m_Digits.Clear();
  _KeepPicture(m_DigitSheet, m_DigitSheetPath, false);
  for (Number& number : m_Numbers) number.shown = 0;
}

// heldPath is set before the load and stays set if the load fails, so _IsHeld then reports the
// file as held and reading ahead passes over it.
bool CItemPopup::_TakePicture(CImage& picture, std::string& heldPath, const char* path, bool systemMemory) {
  _KeepPicture(picture, heldPath, systemMemory);
  heldPath = path;
  return m_Kept.TakeOrLoad(picture, path, systemMemory);
}

void CItemPopup::_KeepPicture(CImage& picture, std::string& heldPath, bool systemMemory) {
  // An empty path marks a slot with no picture. Clearing it below makes a second call on the same
  // slot put nothing more on the shelf.
  if (!heldPath.empty()) m_Kept.Keep(heldPath, picture, systemMemory);
  picture.Release();
  heldPath.clear();
}

bool CItemPopup::_IsHeld(const char* path) const {
  for (const std::string* held : {&m_PanelPath, &m_ItemSheetPaths[0], &m_ItemSheetPaths[1], &m_ExtraSheetPath, &m_DigitSheetPath})
    if (*held == path) return true;
  return false;
}

// Reset comes first so that the pictures in use are on m_Kept before it is emptied into the other
// shelf. m_Tried must be cleared too, or a later Prepare would pass over files that are no longer
// here. A layout has to be set again before the popup can show anything.
void CItemPopup::ShelveKept(CPictureShelf& shelf) {
  Reset();
  m_Kept.MoveInto(shelf);
  m_Tried.clear();
}

void CItemPopup::Prepare(int id) {
  // The loop ends because each true result has added a new path to m_Tried, even when the file
  // could not be read.
  while (PrepareOne(id)) {
  }
}

void CItemPopup::PrepareSheets(int id) {
  while (_PrepareOne(id, true)) {
  }
}

bool CItemPopup::PrepareOne(int id) { return _PrepareOne(id, false); }

// Tries at most one file per call, and finds its place again by skipping files that are held, kept
// or already tried. For layout 10 the calls read the sheet of items 0 and 1, then the sheet of
// item 2, the panel and the extra button's sheet; the fifth returns false, as that layout has no
// numbers.
bool CItemPopup::_PrepareOne(int id, bool sheetsOnly) {
  if (id < 0 || id >= kLayoutCount) return false;
  const LayoutSpec& layout = kLayouts[id];
  // The item sheets are only cut from (system memory); the others are drawn. A file is tried
  // once: one that failed to read is read again only when the layout is set.
  auto ahead = [this](const char* path, bool systemMemory) {
    // The insert stands last on purpose: a path is marked as tried only when it is about to be
    // read.
    if (_IsHeld(path) || m_Kept.Holds(path, systemMemory) || !m_Tried.insert(path).second) return false;
    m_Kept.LoadAhead(path, systemMemory);
    return true;
  };
  for (int i = 0; i < layout.itemCount && i < kItemCount; ++i)
    if (ahead(kSheets[layout.items[i].sheet].path, true)) return true;
  if (sheetsOnly) return false;
  if (ahead(layout.panel, false)) return true;
  if (layout.extra && ahead(kExtraSheetPath, false)) return true;
  return layout.numberCount > 0 && ahead(kDigitSheetPath, false);
}

bool CItemPopup::SetLayout(int id) {
  // Puts the pictures of the previous layout on the shelf first, so setting the same layout again,
  // or one that shares a sheet, can take them back from there.
  Reset();
  m_Layout = id;
  // An id outside the table is accepted and leaves the popup empty, with GetLayout returning that
  // id.
  if (id < 0 || id >= kLayoutCount) return true;
  const LayoutSpec& layout = kLayouts[id];

  _TakePicture(m_Panel, m_PanelPath, layout.panel, false);
  m_PanelX = layout.x;
  m_PanelY = layout.y;
  m_Anchor = layout.anchor;

  // The layout's sheets in the order its items first use them.
  int loaded[2] = {kSheetNone, kSheetNone};
  for (int i = 0; i < layout.itemCount && i < kItemCount; ++i) {
    const ItemSpec& spec = layout.items[i];
    // Reuses the slot that already holds the sheet, else takes slot 0 if it is free, else slot 1.
    // In layout 10, items 0 and 1 share slot 0 and item 2, from another sheet, gets slot 1. A
    // layout may use two sheets at most: a third would replace slot 1, which earlier items still
    // name as their source.
    int slot = spec.sheet == loaded[0] ? 0 : spec.sheet == loaded[1] ? 1 : loaded[0] == kSheetNone ? 0 : 1;
    if (loaded[slot] != spec.sheet) {
      loaded[slot] = spec.sheet;
      // Item sheets are only cut from, never drawn.
      _TakePicture(m_ItemSheets[slot], m_ItemSheetPaths[slot], kSheets[spec.sheet].path, true);
    }
    ButtonSource source;
    // The button keeps this pointer and cuts from it again on Restore, so the sheet stays loaded
    // for as long as the layout is set.
    source.image = &m_ItemSheets[slot];
    source.columns = kSheets[spec.sheet].columns;
    source.rows = 5;
    // The row number is the button state, so the rows of a sheet must follow the order of
    // ButtonState. Item 1 of layout 0 gets column 1, rows 0 to 4.
    for (int row = 0; row < kButtonStateCount; ++row) source.cells[row] = ButtonCell{spec.column, row};
    CFlashMultiImageButton& item = m_Items[i];
    item.Create(source);
    item.SetCanTurnOn(true);
    item.SetCanTurnOff(false);
    item.SetMomentary(spec.momentary);
    // Held here and not given to the button yet: SetOpen places the button, and until then the
    // animation matrix carries the position.
    m_ItemX[i] = spec.x;
    m_ItemY[i] = spec.y;
  }

  if (layout.extra) {
    _TakePicture(m_ExtraSheet, m_ExtraSheetPath, kExtraSheetPath, false);
    // One column and five rows; the pairs that follow are column and row for each state. Unlike
    // the items, this button draws straight from the sheet, which must therefore outlive it.
    m_Extra.Create(&m_ExtraSheet, 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4);
    m_Extra.SetCanTurnOn(true);
    m_Extra.SetCanTurnOff(false);
    m_Extra.SetMomentary(false);
    m_ExtraX = layout.extraX;
    m_ExtraY = layout.extraY;
  }

  if (layout.numberCount > 0) {
    _TakePicture(m_DigitSheet, m_DigitSheetPath, kDigitSheetPath, false);
    m_Digits.Init(&m_DigitSheet, kDigitColumns, 1);
  }
  for (int n = 0; n < layout.numberCount && n < 2; ++n) {
    const NumberSpec& spec = layout.numbers[n];
    Number& number = m_Numbers[n];
    // The penalty is copied now, so a later change in the parameter block shows only after the
    // layout is set again. Without a block it is 0.
    number.value = spec.value == kPenalty ? (m_Params != nullptr ? m_Params->GetPartTimePenalty() : 0) : spec.value;
    number.shown = 1;
    number.twoDigit = spec.twoDigit;
    number.firstX = spec.firstX;
    number.firstY = spec.firstY;
    number.unitsX = spec.unitsX;
    number.unitsY = spec.unitsY;
  }

  // Runs after the items are created, since it acts on finished buttons. Release comes after
  // Disable, so an item that is both greyed and removed ends up gone.
  if (m_Params != nullptr && m_Rules != nullptr) {
    const ItemRuling ruling = m_Rules(id, *m_Params);
    for (size_t i = 0; i < kItemCount; ++i) {
      if (ruling.greyed[i]) m_Items[i].Disable();
      if (ruling.removed[i]) m_Items[i].Release();
    }
  }
  return true;
}

void CItemPopup::Open() {
  // Opening during a closing is allowed and starts again from zero size, not from the size
  // reached.
  if (m_State == kOpening || m_State == kOpen) return;
  m_State = kOpening;
  auto [width, height] = m_Panel.GetSize();
  // The width test also guards the division below.
  if (!m_Panel.IsCreated() || width <= 0) return _FinishAnimation();
  // Negative counts ease into the end; the vertical zoom is shorter for a wide panel so both
  // edges arrive together.
  m_Fade.Set(0, 255, kFadeFrames);
  m_ZoomX.Set(0, kZoomFull, -kFadeFrames);
  // The step count follows the panel's proportions: a panel 400 wide and 200 high gets 200 * 20 /
  // 400 = 10 vertical steps against 20 horizontal ones, while one 200 wide and 300 high gets 30
  // and so outlasts the fade.
  m_ZoomY.Set(0, kZoomFull, -(height * kFadeFrames / width));
}

void CItemPopup::Close() {
  // A popup that is still opening may be closed; the animation then starts from full size and full
  // opacity, whatever had been reached.
  if (m_State != kOpening && m_State != kOpen) return;
  m_State = kClosing;
  // The animation draws each button through a matrix that already holds its place, so the
  // buttons go back to (0, 0) as they were while opening.
  for (CFlashMultiImageButton& item : m_Items)
    if (item.IsCreated()) item.SetPosition(0, 0);
  m_Extra.SetPosition(0, 0);
  auto [width, height] = m_Panel.GetSize();
  if (!m_Panel.IsCreated() || width <= 0) return _FinishAnimation();
  m_Fade.Set(255, 0, kFadeFrames);
  // Positive counts, where Open uses negative ones, so the closing zoom is not eased into its end.
  m_ZoomX.Set(kZoomFull, 0, kFadeFrames);
  m_ZoomY.Set(kZoomFull, 0, height * kFadeFrames / width);
}

// Without a panel there is nothing to animate: the next update ends the opening or closing.
void CItemPopup::_FinishAnimation() {
  // This path has not called Set, so the step counts may be those of an earlier run. Moving each
  // interpolator to its own last step meets the end test in Update whatever they are.
  m_Fade.SetPosition(m_Fade.GetSteps());
  m_ZoomX.SetPosition(m_ZoomX.GetSteps());
  m_ZoomY.SetPosition(m_ZoomY.GetSteps());
}

// Also usable on its own to show the popup without an animation. The buttons need their real
// places now, because the open state draws them plainly and tests the pointer against them.
void CItemPopup::SetOpen() {
  m_State = kOpen;
  for (int i = 0; i < kItemCount; ++i)
    if (m_Items[i].IsCreated()) m_Items[i].SetPosition(m_ItemX[i], m_ItemY[i]);
  m_Extra.SetPosition(m_ExtraX, m_ExtraY);
}

void CItemPopup::UpdateInput(int x, int y, bool decide) {
  bool taken = false;
  // Items are asked in index order, so where two overlap the lower index gets the pointer, and the
  // extra button comes last.
  for (CFlashMultiImageButton& item : m_Items) {
    if (m_State != kOpen || taken || !item.IsCreated()) {
      // A button that may not react still gets its update for the frame, with a pointer off the
      // screen and no click.
      item.Update(-1, -1, false);
      continue;
    }
    item.Update(x, y, decide);
    // A click that turned an item on leaves it unable to react (so not hovered): it still took
    // the pointer, and the items under it must not take the same click.
    taken = item.IsHover() || item.IsTurnedOn();
  }
  if (m_State == kOpen && !taken)
    m_Extra.Update(x, y, decide);
  else
    m_Extra.Update(-1, -1, false);
}

CButtonBase* CItemPopup::GetButton(int index) {
  // Must come before the range test, which would reject -1.
  if (index == kExtraButton) return &m_Extra;
  if (index < 0 || index >= kItemCount) return nullptr;
  // Not null even for an item the layout does not use, so a caller that needs a real button has to
  // check IsCreated.
  return &m_Items[index];
}

bool CItemPopup::IsButtonEntered(int index) {
  CButtonBase* button = GetButton(index);
  return button != nullptr && button->IsEntered();
}

// True for the item turned on by the latest update, so it must be read every frame or the click is
// missed. An unknown index gives false.
bool CItemPopup::IsButtonClicked(int index) {
  CButtonBase* button = GetButton(index);
  return button != nullptr && button->IsTurnedOn();
}

void CItemPopup::Update() {
  if (IsAnimating()) {
    m_Fade.Next();
    m_ZoomX.Next();
    m_ZoomY.Next();
    // The longest of the three decides when the state changes; for a tall panel that is the
    // vertical zoom.
    if (m_Fade.IsAtEnd() && m_ZoomX.IsAtEnd() && m_ZoomY.IsAtEnd()) {
      if (m_State == kOpening)
        SetOpen();
      else
        m_State = kClosed;
    }
  }
  // Ticks run in every state, closed and animating included.
  for (CFlashMultiImageButton& item : m_Items) item.Tick();
  m_Extra.Tick();
}

// Moves the anchor corner to the origin, scales, and moves it back. With the panel at (152, 128),
// 256 high, anchor 1 and both zooms at 512, a thing at (224, 208) lands at x = (224 - 152) / 2 +
// 152 = 188 and y = (208 - 384) / 2 + 384 = 296. At 1024 it lands on its own place, at 0 on the
// corner.
Matrix4 CItemPopup::_AnimationMatrix(int x, int y) {
  auto [width, height] = m_Panel.GetSize();
  const int ex = (m_Anchor == 2 || m_Anchor == 3) ? width : 0;
  const int ey = (m_Anchor == 1 || m_Anchor == 3) ? height : 0;
  Matrix4 scale, result;
  MatrixScaling(scale, static_cast<float>(m_ZoomX.GetValue()) / kZoomFull,
                static_cast<float>(m_ZoomY.GetValue()) / kZoomFull, 1.0f);
  Translation(static_cast<float>(x - m_PanelX - ex), static_cast<float>(y - m_PanelY - ey)).Multiply(result, scale);
  result.Multiply(result, Translation(static_cast<float>(m_PanelX + ex), static_cast<float>(m_PanelY + ey)));
  return result;
}

std::vector<CItemPopup::DigitPlacement> CItemPopup::GetDigitPlacements() const {
  std::vector<DigitPlacement> digits;
  for (const Number& number : m_Numbers) {
    if (!number.shown) continue;
    if (!number.twoDigit) {
      // Only the last digit is shown, so a value of 10 would appear as 0.
      digits.push_back({number.value % 10, number.firstX, number.firstY});
      continue;
    }
    // Below 10 the tens place stays blank and the units keep their place: 10 gives a 1 at the
    // first place and a 0 at the units place, 7 gives the 7 alone. Hundreds are dropped.
    if (number.value > 9) digits.push_back({number.value / 10 % 10, number.firstX, number.firstY});
    digits.push_back({number.value % 10, number.unitsX, number.unitsY});
  }
  return digits;
}

void CItemPopup::Draw() {
  const std::vector<DigitPlacement> digits = GetDigitPlacements();
  if (IsAnimating()) {
    // The fade value becomes the alpha byte over white: 128 gives 0x80FFFFFF.
    const D3DCOLOR color = (static_cast<D3DCOLOR>(m_Fade.GetValue() & 0xFF) << 24) | 0xFFFFFFu;
    // Drawn at (0, 0) because the matrix already holds the panel's position.
    if (m_Panel.IsCreated()) m_Panel.DrawWithMatrix(0, 0, _AnimationMatrix(m_PanelX, m_PanelY), color);
    for (int i = 0; i < kItemCount; ++i)
      if (m_Items[i].IsCreated()) m_Items[i].DrawTransformed(color, _AnimationMatrix(m_ItemX[i], m_ItemY[i]));
    if (m_Extra.IsCreated()) m_Extra.DrawTransformed(color, _AnimationMatrix(m_ExtraX, m_ExtraY));
    // The numbers are not faded.
    for (const DigitPlacement& d : digits)
      m_Digits.DrawCellTransformed(d.digit, 0, 0, 0, _AnimationMatrix(d.x, d.y), 0xFFFFFFFFu);
  } else if (m_State == kOpen) {
    if (m_Panel.IsCreated()) m_Panel.Draw(m_PanelX, m_PanelY, 0xFFFFFFFFu);
    for (CFlashMultiImageButton& item : m_Items) item.Draw(0xFFFFFFFFu);
    m_Extra.Draw(0xFFFFFFFFu);
    for (const DigitPlacement& d : digits) m_Digits.DrawCell(d.digit, 0, d.x, d.y, 0xFFFFFFFFu);
  }
}

void CItemPopup::Restore() {
  // A kept texture may not have survived the device reset; the ones in use restore themselves.
  m_Kept.Clear();
  // Forgotten together with the shelf, so that Prepare can read the dropped files again.
  m_Tried.clear();
  if (!m_Panel.IsCreated()) return;
  for (CFlashMultiImageButton& item : m_Items) item.Restore();
  m_Extra.Restore();
}
