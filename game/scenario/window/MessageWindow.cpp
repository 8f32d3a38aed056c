/*
 * Moves and draws the message frame and the button bar below it. Calls such as SlideIn or Dim only
 * switch a state and start a curve from the current value; Update steps the curves and copies them
 * into m_Slide, m_Offset and m_Dim, which Draw reads. UpdateButtons turns the pointer's height
 * into m_BarValue, which decides both how far the bar has risen and whether its buttons react, and
 * DrawButtons draws them at that height. The pictures come from disk or from a previous window
 * that gives them up.
 */
#include "game/scenario/window/MessageWindow.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Matrix.h"
#include "game/scenario/window/TalkHost.h"
#include "game/scenario/window/TalkWindow.h"

namespace {

constexpr const char* kFramePath = "obj\\f000_001.bmp";
constexpr const char* kSheetPaths[3] = {"obj\\f000_003.bmp", "obj\\f000_004.bmp", "obj\\f000_005.bmp"};
constexpr int kSheetColumns[3] = {12, 2, 3};
constexpr POINT kAway{-500, -500};

// One button of the bar: its sheet and column (five state rows), where it sits in a normal game
// and in a replay from the gallery, and whether it toggles.
struct BarButton {
  int sheet;
  int column;
  POINT normal;
  POINT replay;
  bool toggle;
};

// The row number is the button's index in GetButton and in the group tests below, so rows can't be
// reordered on their own. kAway puts a button off the screen in the mode that doesn't offer it.
constexpr BarButton kBarButtons[CMessageWindow::kButtonCount] = {
    {0, 0, {0, 560}, kAway, false},        // save
    {0, 1, {80, 560}, kAway, false},       // load
    {0, 2, {160, 560}, {160, 560}, true},  // skip mode
    {0, 3, {240, 560}, {240, 560}, true},  // auto mode
    {0, 4, {320, 560}, {320, 560}, false}, // hide the window
    {0, 5, {400, 560}, {400, 560}, false}, // replay the voice
    {0, 6, {480, 560}, {480, 560}, false}, // menu mode
    {0, 7, kAway, {72, 560}, false},       // leave the replay
    {0, 8, {152, 560}, {152, 560}, false}, // options
    {0, 9, {232, 560}, {232, 560}, false}, // title
    {0, 10, {312, 560}, {312, 560}, false},  // quit
    {0, 11, {392, 560}, {392, 560}, false},  // leave menu mode
    {1, 0, {676, 569}, {676, 569}, false},   // log: older
    {1, 1, {738, 569}, {738, 569}, false},   // log: newer
    {2, 0, {542, 536}, kAway, false},        // help
    {2, 1, {621, 536}, kAway, false},        // hint window
    {2, 2, {703, 536}, kAway, true},         // hint panel
};

constexpr int kSlideFrames = 20;
constexpr int kDimFrames = 10;
constexpr int kBarStep = 32;

// The four groups split the rows without overlap: 0 to 6, 7 to 11, 12 to 13 and 14 to 16.
bool IsMenuButton(int i) { return i >= 7 && i <= 11; }
bool IsBarButton(int i) { return i <= 6; }
bool IsLogButton(int i) { return i == 12 || i == 13; }
bool IsHintButton(int i) { return i >= 14; }

// A picture the previous window holds is the same file already read.
bool TakeOrLoad(CImage& picture, CImage* held, const char* path) {
  if (held == nullptr || held == &picture || !held->IsCreated()) return picture.LoadFile(path, false, false);
  // Released before the swap, so the previous window is left with an empty picture and not with
  // this one's old contents.
  picture.Release();
  picture.Swap(*held);
  return true;
}

}  // namespace

CMessageWindow::CMessageWindow(ITalkHost* host, bool replay) : CMessageWindow(host, replay, nullptr) {}

CMessageWindow::CMessageWindow(ITalkHost* host, bool replay, CMessageWindow* previous)
    : m_Host(host), m_Replay(replay ? 1 : 0) {
  m_SlideCurve.Set(0, 0, 1);
  m_DimCurve.Set(100, 100, 1);
  m_OffsetCurve.Set(kHiddenOffset, kHiddenOffset, 1);
  // Layout sets this curve again, but only after the frame picture has loaded; an early return
  // there relies on this one.
  m_BarCurve.Set(70, 0, -kBarUp);
  Layout(previous);
  // The window starts as kHidden and kDimmed, so this goes straight to kBright with m_Dim at 100.
  Brighten();
}

CMessageWindow::~CMessageWindow() { _ReleaseImages(); }

bool CMessageWindow::Layout(CMessageWindow* previous) {
  if (!TakeOrLoad(m_Frame, previous != nullptr ? &previous->m_Frame : nullptr, kFramePath)) {
    DebugPrintf("CMessageWindow::Layout() 枠画像が読み込めません<%s>", kFramePath);
    return false;
  }
  for (size_t i = 0; i < 3; ++i)
    if (!TakeOrLoad(m_ButtonSheets[i], previous != nullptr ? &previous->m_ButtonSheets[i] : nullptr, kSheetPaths[i]))
      DebugPrintf("CMessageWindow::Layout() ボタン画像が読み込めません<%s>", kSheetPaths[i]);
  for (int i = 0; i < kButtonCount; ++i) {
    const BarButton& row = kBarButtons[i];
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(i)];
    CImage& sheet = m_ButtonSheets[static_cast<size_t>(row.sheet)];
    // A sheet that failed to load costs only its own buttons; the others are still built.
    if (!sheet.IsCreated()) continue;
    const int c = row.column;
    // The pairs are column and row: the five states of a button lie below each other in its
    // column. Button 8 uses cells (8,0) to (8,4) of a sheet 12 columns wide.
    button.Create(&sheet, kSheetColumns[row.sheet], 5, c, 0, c, 1, c, 2, c, 3, c, 4);
    const POINT at = m_Replay ? row.replay : row.normal;
    button.SetPosition(at.x, at.y);
    if (row.toggle)
      button.SetCanTurnOff(true);
    else
      button.SetMomentary(true);
    // The hit area is drawn in by 6 pixels at the sides and 3 at top and bottom, so an 80 x 40
    // area becomes 68 x 34.
    const RECT hit = button.GetHitRect();
    button.SetHitRect(hit.left + 6, hit.top + 3, hit.right - 6, hit.bottom - 3);
  }
  m_BarCurve.Set(70, 0, -kBarUp);
  return true;
}

void CMessageWindow::_ReleaseImages() {
  m_Frame.Release();
  // The buttons were created with the addresses of the sheets, so they go first.
  for (CFlashImageButton& button : m_Buttons) button.Release();
  for (CImage& sheet : m_ButtonSheets) sheet.Release();
}

void CMessageWindow::Restore() {
  for (CFlashImageButton& button : m_Buttons) button.Restore();
}

// Slide and dim are percentages, opacity is 0 to 255. Fully slid in at opacity 255 and dimmed to
// 50 gives 100 * 255 / 100 = 255, then 255 * 50 / 100 = 127.
int CMessageWindow::GetFrameAlpha() const { return m_Slide * m_Opacity / 100 * m_Dim / 100; }

void CMessageWindow::Draw() {
  if (m_ShownState == kHidden) return;
  const D3DCOLOR colour = (static_cast<D3DCOLOR>(GetFrameAlpha()) << 24) | 0x00FFFFFFu;
  m_Frame.Draw(0, kFrameY + m_Offset, colour);
}

void CMessageWindow::SlideIn() {
  // A window still sliding out ignores this call, so the caller has to ask again once it is
  // hidden.
  if (m_ShownState != kHidden) return;
  m_ShownState = kAppearing;
  m_SlideCurve.Set(m_Slide, 100, kSlideFrames);
  m_OffsetCurve.Set(m_Offset, 0, -kSlideFrames);
}

// May interrupt a slide in: the curves start from the values reached so far, so the frame turns
// back without a jump.
void CMessageWindow::SlideOut() {
  if (m_ShownState != kAppearing && m_ShownState != kShown) return;
  m_ShownState = kDisappearing;
  m_SlideCurve.Set(m_Slide, 0, kSlideFrames);
  m_OffsetCurve.Set(m_Offset, kHiddenOffset, kSlideFrames);
}

// Also ends a slide under way, because Update steps the slide curves only in the two moving
// states.
void CMessageWindow::ShowNow() {
  if (m_ShownState == kShown) return;
  m_ShownState = kShown;
  m_Slide = 100;
  m_Offset = 0;
}

void CMessageWindow::HideNow() {
  if (m_ShownState == kHidden) return;
  m_ShownState = kHidden;
  m_Slide = 0;
  m_Offset = kHiddenOffset;
  m_BarValue = 0;
  // The state is already kHidden here, so the dimming is undone at once instead of over 10 frames.
  Brighten();
}

void CMessageWindow::Brighten() {
  if (m_DimState == kBrightening || m_DimState == kBright) return;
  if (m_ShownState == kHidden) {
    m_DimState = kBright;
    m_Dim = 100;
  } else {
    m_DimState = kBrightening;
    m_DimCurve.Set(m_Dim, 100, kDimFrames);
  }
}

void CMessageWindow::Dim() {
  if (m_DimState != kBrightening && m_DimState != kBright) return;
  if (m_ShownState != kHidden) {
    m_DimState = kDimming;
    m_DimCurve.Set(m_Dim, 50, kDimFrames);
  } else {
    m_DimState = kDimmed;
    m_Dim = 50;
  }
}

// The clamp keeps the product in GetFrameAlpha within the 8 bits that Draw shifts into the colour.
void CMessageWindow::SetOpacity(int opacity) { m_Opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity; }

void CMessageWindow::SetMenuMode(bool on) {
  m_MenuMode = on ? 1 : 0;
  if (on) m_BarValue = kBarUp;
}

void CMessageWindow::Update() {
  for (CFlashImageButton& button : m_Buttons) button.Tick();
  if (m_DimState == kBrightening || m_DimState == kDimming) {
    m_DimCurve.Next();
    m_Dim = m_DimCurve.GetValue();
    if (m_DimCurve.IsAtEnd()) m_DimState = m_DimState == kBrightening ? kBright : kDimmed;
  }
  if (m_ShownState == kAppearing || m_ShownState == kDisappearing) {
    m_SlideCurve.Next();
    m_OffsetCurve.Next();
    m_Slide = m_SlideCurve.GetValue();
    m_Offset = m_OffsetCurve.GetValue();
    // Both curves have to finish, or the frame could stop short of its final place or opacity.
    if (m_SlideCurve.IsAtEnd() && m_OffsetCurve.IsAtEnd()) {
      if (m_ShownState == kAppearing) {
        m_ShownState = kShown;
      } else {
        m_ShownState = kHidden;
        Brighten();
      }
    }
  }
}

bool CMessageWindow::_IsHintSwitchOn() { return m_Host == nullptr || m_Host->IsHintSwitchOn(); }

// The talk window is attached after construction; until then no balloon counts as visible.
bool CMessageWindow::_AnyBalloonVisible() { return m_TalkWindow != nullptr && m_TalkWindow->IsAnyBalloonVisible(); }

void CMessageWindow::UpdateButtons(int x, int y, bool clicked) {
  // From 0 the bar needs 8 passes in the band to reach 256, where its buttons start to react. The
  // value goes on to 1024, so after a long stay the bar remains up for 24 passes once the pointer
  // has left.
  m_BarValue += y >= kBarBandY ? kBarStep : -kBarStep;
  m_BarValue = m_BarValue < 0 ? 0 : m_BarValue > kBarMax ? kBarMax : m_BarValue;
  const bool balloon = _AnyBalloonVisible();
  const bool hints = _IsHintSwitchOn();
  bool taken = false;
  for (int i = 0; i < kButtonCount; ++i) {
    bool reach = !taken && m_BarValue >= kBarUp;
    if (IsLogButton(i) && !(balloon || m_ShownState == kShown)) reach = false;
    // The menu's buttons lie almost over the normal ones, at x 152 against 160 for example, so
    // only one group may react at a time.
    if (!m_MenuMode && IsMenuButton(i)) reach = false;
    if (m_MenuMode && IsBarButton(i)) reach = false;
    if (IsHintButton(i) && !hints) reach = false;
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(i)];
    if (reach)
      button.Update(x, y, clicked);
    else
      button.Update(-1, -1, false);
    // The first hovered button in table order keeps the pointer from the rest.
    if (reach && button.IsHover()) taken = true;
  }
  if (m_MenuMode) {
    // Held at the maximum: a pass with the pointer elsewhere takes off 32 and leaves 992, still
    // enough for the buttons to react.
    m_BarValue = kBarMax;
    m_BarCurve.SetPosition(kBarMax);
  } else {
    m_BarCurve.SetPosition(m_BarValue < kBarUp ? m_BarValue : kBarUp);
  }
}

void CMessageWindow::DrawButtons() {
  Matrix4 offset;
  // The curve runs from 70 down to 0. At 70 even the highest buttons, at y 536, start at 606,
  // below the 600-line screen.
  MatrixTranslation(offset, 0.0f, static_cast<float>(m_BarCurve.GetValue()), 0.0f);
  const bool hints = _IsHintSwitchOn();
  for (int i = 0; i < kButtonCount; ++i) {
    if (IsHintButton(i) && !hints) continue;
    if (m_MenuMode ? IsBarButton(i) : IsMenuButton(i)) continue;
    m_Buttons[static_cast<size_t>(i)].DrawTransformed(0xFFFFFFFFu, offset);
  }
}
