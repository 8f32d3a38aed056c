/*
 * Edits text speed, automatic wait, window opacity and two switches, and shows their effect on
 * sample lines in a message window. Changes go into the live settings, and Refresh sets the
 * buttons and applies them. Text speed also needs ApplySampleSpeed, which hides the sample so that
 * _UpdateSample starts the next line at the new pace. Panel and window slide on separate paths
 * with a matrix each, and the page counts as shown once both have arrived.
 */
#include "game/screens/options/TextConfigPage.h"

#include <algorithm>

#include "engine/effects/TransitionColors.h"
#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

namespace {

constexpr int kTextBarLeft = 269;

const char* const kLines[CTextConfigPage::kSampleLines] = {
    "「お兄ちゃん、このくらいの速さでいいかな？」",
    "「えっ？　ダメ？　じゃあ、これぐらいかな……\n　う～ん……ミオナ、よく分からないよ……」",
    "「お兄ちゃん、これならどうかな？　もうバッチシでしょ？\n　これでもダメなんだったら、もうミオナ知らないっ！」",
    "「でもでも……しょうがないから、付き合ってあげるけど……。\n　おにいちゃんだけ特別なんだからね？」",
};
constexpr char kSpeaker[] = "ミオナ";

struct SwitchRow {
  int x, y, column;
};
const SwitchRow kSwitchRows[CTextConfigPage::kSwitchButtons] = {
    {248, 205, 6}, {384, 205, 7}, {248, 254, 4}, {384, 254, 5}};

// Arrow 2s steps slider s down, arrow 2s + 1 up.
const POINT kArrowPositions[CTextConfigPage::kArrows] = {{230, 168}, {521, 168}, {230, 312},
                                                          {521, 312}, {230, 360}, {521, 360}};
struct BarRow {
  int backX, backY, fillTop;
  int32_t CConfigData::*field;
};
// The row number is compared with kTextSpeed and kOpacity, so the order of the rows must agree
// with them. It also picks the arrow pair.
const BarRow kBars[3] = {
    {256, 152, 172, &CConfigData::m_TextSpeed},
    {256, 297, 316, &CConfigData::m_AutoWait},
    {256, 344, 364, &CConfigData::m_WindowOpacity},
};

}  // namespace

// Integer division makes the pace change in steps of five. A speed of 100 gives {0, 0}, 75 gives
// {1, 25}, 50 gives {1, 10}, 20 gives {7, 10} and 0 gives {11, 10}.
RevealPace RevealPaceOf(int v) {
  if (v >= 100) return {0, 0};
  if (v > 50) return {1, (v - 50) / 5 * 5};
  return {(50 - v) / 5 + 1, 10};
}

// Above 50 the text is updated several times a frame: 75 gives 1 + 25 / 5 = 6 and 99 gives 10. At
// 100 one update is enough, as both parts of the pace are zero.
int RevealStepsPerFrame(int v) { return v > 50 && v < 100 ? 1 + (v - 50) / 5 : 1; }

// The index is not checked and must lie between 0 and kSampleLines - 1.
const char* CTextConfigPage::SampleLine(int index) { return kLines[index]; }

void CTextConfigPage::Start() {
  MatrixIdentity(m_WindowMatrix);
  m_Panel.LoadFile("obj\\c000_029.bmp", false, false);
  m_Window.LoadFile("obj\\f000_001.bmp", false, false);
  m_BarBack.LoadFile("obj\\c000_035.bmp", false, false);
  m_BarFill.LoadFile("obj\\c000_036.bmp", false, false);
  m_ArrowSheet.LoadFile("obj\\c000_037.bmp", false, false);
  for (int k = 0; k < kArrows; ++k)
    SetUpArrow(m_Arrows[static_cast<size_t>(k)], &m_ArrowSheet, k % 2, kArrowPositions[k].x, kArrowPositions[k].y);
  for (int k = 0; k < kSwitchButtons; ++k) {
    const SwitchRow& row = kSwitchRows[k];
    SetUpPageButton(m_Switches[static_cast<size_t>(k)], _PageSheet(), row.column, -1, row.x, row.y);
  }
  m_Sample.GetFont()->SetSize(22, 0);
  m_Sample.SetCharsPerLine(64);
  m_Sample.SetLineGap(2);
  m_Sample.SetCharGap(0);
  m_Sample.SetAppearEffect(1);
  m_Sample.SetDisappearEffect(0);
  m_Sample.SetPosition(36, 464);
  m_NextLine = 0;
  m_CompleteFrames = 0;
  m_Name.GetFont()->SetSize(22, 0);
  m_Name.Render(kSpeaker, 8);
  Refresh();
  // Sets the pace before a line is shown; the first line appears once the page has finished
  // sliding in.
  ApplySampleSpeed();
  SlideIn();
}

void CTextConfigPage::Refresh() {
  const CConfigData& config = _Config();
  auto pair = [this](int on, int off) {
    m_Switches[static_cast<size_t>(on)].TurnOn();
    m_Switches[static_cast<size_t>(off)].TurnOff();
  };
  // A skip mode other than 0 or 1 leaves this pair of buttons as it was, whereas any automatic
  // mode but 0 counts as on.
  if (config.m_SkipMode == 1) pair(0, 1);
  if (config.m_SkipMode == 0) pair(1, 0);
  if (config.m_AutoMode != 0)
    pair(2, 3);
  else
    pair(3, 2);
  for (int s = 0; s < 3; ++s) {
    CConfigButton& down = m_Arrows[static_cast<size_t>(2 * s)];
    CConfigButton& up = m_Arrows[static_cast<size_t>(2 * s + 1)];
    // Arrows disabled at an end of the range are revived before the values are tested, so they
    // work again once the value has moved away from 0 or 100.
    for (CConfigButton* arrow : {&down, &up})
      if (arrow->IsDisabled()) arrow->TurnOff();
    const int value = config.*kBars[s].field;
    if (value == 0) down.Disable();
    if (value == 100) up.Disable();
  }
  _Game()->ApplyConfig();
}

// Refresh does not touch the sample's pace, so new defaults need the second call as well.
void CTextConfigPage::OnDefaults() {
  Refresh();
  ApplySampleSpeed();
}

void CTextConfigPage::ApplySampleSpeed() {
  // A hidden sample makes _UpdateSample move on to the next line, which then appears with the
  // delay and duration set here.
  m_Sample.HideNow();
  const RevealPace pace = RevealPaceOf(_Config().m_TextSpeed);
  m_Sample.SetAppearDelay(pace.appearDelay);
  m_Sample.SetAppearDuration(pace.fadeFrames);
}

void CTextConfigPage::SlideIn() {
  m_State = kSlidingIn;
  m_Slide.Set(800, 0, -20);
  m_WindowSlide.Set(184, 0, -20);
  // Both matrices are set at once, so that a Draw before the next Update already uses the starting
  // positions.
  MatrixTranslation(m_Matrix, static_cast<float>(m_Slide.GetValue()), 0.0f, 0.0f);
  MatrixTranslation(m_WindowMatrix, 0.0f, static_cast<float>(m_WindowSlide.GetValue()), 0.0f);
}

void CTextConfigPage::SlideOut() {
  m_State = kSlidingOut;
  m_Slide.Set(0, -800, -20);
  // The window drops out faster than the panel leaves.
  m_WindowSlide.Set(0, 184, 10);
  MatrixTranslation(m_Matrix, static_cast<float>(m_Slide.GetValue()), 0.0f, 0.0f);
  MatrixTranslation(m_WindowMatrix, 0.0f, static_cast<float>(m_WindowSlide.GetValue()), 0.0f);
}

void CTextConfigPage::Update() {
  const int steps = RevealStepsPerFrame(_Config().m_TextSpeed);
  for (int i = 0; i < steps; ++i) m_Sample.Update();

  int x = -1, y = -1;
  bool decide = false;
  _GetInput(&x, &y, &decide);
  for (CConfigButton* button : {&m_Switches[0], &m_Switches[1], &m_Switches[2], &m_Switches[3]}) {
    button->Update(x, y, decide);
    button->Tick();
  }
  for (CConfigButton& arrow : m_Arrows) {
    arrow.Update(x, y, decide);
    arrow.Tick();
  }

  if (m_State == kSlidingIn || m_State == kSlidingOut) {
    if (!m_Slide.IsAtEnd()) m_Slide.Next();
    if (!m_WindowSlide.IsAtEnd()) m_WindowSlide.Next();
    MatrixTranslation(m_Matrix, static_cast<float>(m_Slide.GetValue()), 0.0f, 0.0f);
    MatrixTranslation(m_WindowMatrix, 0.0f, static_cast<float>(m_WindowSlide.GetValue()), 0.0f);
    // The two slides may end on different frames, so the state changes only when both are done.
    // The return below applies on that frame too, and clicks count from the next one.
    if (m_Slide.IsAtEnd() && m_WindowSlide.IsAtEnd()) {
      if (m_State == kSlidingIn)
        SetShown();
      else
        Remove();
    }
    return;
  }
  if (m_State != kShown) return;

  // The bars come before the sample: a drag that changes the speed hides the line, and
  // _UpdateSample starts a new one in the same frame.
  if (_IsLeftHeld()) _UpdateBars(x, y);
  _UpdateSample();

  CConfigData& config = _Config();
  for (int k = 0; k < kSwitchButtons; ++k) {
    CConfigButton& button = m_Switches[static_cast<size_t>(k)];
    if (button.IsEntered()) _Game()->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    _Game()->PlayDecideSe();
    // Buttons 0 and 1 set the skip mode to 1 and 0, buttons 2 and 3 the automatic mode to 1 and 0.
    if (k < 2)
      config.m_SkipMode = k == 0 ? 1 : 0;
    else
      config.m_AutoMode = k == 2 ? 1 : 0;
    Refresh();
  }
  for (int k = 0; k < kArrows; ++k) {
    CConfigButton& arrow = m_Arrows[static_cast<size_t>(k)];
    if (arrow.IsEntered()) _Game()->PlaySelectSe();
    if (!arrow.IsTurnedOn()) continue;
    _Game()->PlayDecideSe();
    int32_t& value = config.*kBars[k / 2].field;
    value = std::clamp(value + (k % 2 == 0 ? -5 : 5), 0, 100);
    if (k / 2 == kTextSpeed) ApplySampleSpeed();
    Refresh();
  }
}

void CTextConfigPage::_UpdateBars(int x, int y) {
  CConfigData& config = _Config();
  for (int s = 0; s < 3; ++s) {
    if (!IsOnBar(m_BarFill, kTextBarLeft, kBars[s].fillTop, x, y)) continue;
    int32_t& value = config.*kBars[s].field;
    const int next = BarValueAt(x, kTextBarLeft, m_BarFill.GetSize().first);
    // Holding the pointer still gives the same value each frame; without this check the sample
    // would start over every time and not get through a line.
    if (next == value) continue;
    value = next;
    if (s != kOpacity) ApplySampleSpeed();
    Refresh();
  }
}

// A hidden sample gets the next line at once, one still appearing is left alone, and a complete
// one stays for a number of frames that depends on the automatic wait.
void CTextConfigPage::_UpdateSample() {
  const bool complete = m_Sample.IsVisible() && !m_Sample.IsAppearing();
  if (complete) ++m_CompleteFrames;
  if (!m_Sample.IsVisible()) {
    _ShowNextLine();
    return;
  }
  if (!complete) return;
  const int wait = _Config().m_AutoWait;
  // The pause grows with the text's size and shrinks as the setting rises. With a wait of 50 and a
  // size of 40 it is 30 + 50 * 40 / 10 = 230 frames; at 100 the next line follows immediately.
  const int frames = wait == 100 ? 0 : 30 + (100 - wait) * static_cast<int>(m_Sample.GetText().size()) / 10;
  if (m_CompleteFrames >= frames) _ShowNextLine();
}

void CTextConfigPage::_ShowNextLine() {
  m_Sample.HideNow();
  m_Sample.SetText(kLines[m_NextLine]);
  // Wraps to the first line after the last, so the samples repeat for as long as the page is
  // shown.
  m_NextLine = (m_NextLine + 1) % kSampleLines;
  m_Sample.Appear();
  m_CompleteFrames = 0;
}

void CTextConfigPage::Draw() {
  if (m_State == kGone) return;
  const CPagePainter paint = _Painter();
  const int opacity = std::clamp(_Config().m_WindowOpacity, 0, 100);
  // Turns the percentage into the alpha byte above plain white: 50 gives 127, so the colour is
  // 0x7FFFFFFF. The clamp keeps the alpha within one byte.
  const D3DCOLOR windowColour = static_cast<D3DCOLOR>(opacity * 255 / 100) << 24 | 0xFFFFFFu;
  paint.Image(m_Panel, 0, 88);
  // The sample and the name are drawn at fixed places without a matrix, so they are left out until
  // the window has come to rest.
  if (m_State == kShown) {
    paint.Image(m_Window, 0, 416, windowColour);
    m_Sample.Draw();
    if (m_Name.IsCreated()) m_Name.Draw(36, 438, kOpaqueWhite);
  } else {
    CPagePainter(&m_WindowMatrix).Image(m_Window, 0, 416, windowColour);
  }
  for (CConfigButton& button : m_Switches) paint.Button(button);
  for (const BarRow& bar : kBars) paint.Image(m_BarBack, bar.backX, bar.backY);
  const CConfigData& config = _Config();
  for (const BarRow& bar : kBars) paint.Fill(m_BarFill, kTextBarLeft, bar.fillTop, config.*bar.field);
  for (CConfigButton& arrow : m_Arrows) paint.Button(arrow);
}

void CTextConfigPage::Restore() {
  for (CConfigButton& button : m_Switches) button.Restore();
  for (CConfigButton& arrow : m_Arrows) arrow.Restore();
}
