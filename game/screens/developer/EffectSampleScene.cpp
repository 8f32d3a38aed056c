/*
 * Plays two pictures into each other and back under a numbered transition. Update advances one
 * progress counter and handles the keys; Draw works out from that counter which picture is leaving
 * and how far the change has gone. The transition is created on Left or Right and not in Start,
 * while the sentence's effect number is changed separately by Up and Down.
 */
#include "game/screens/developer/EffectSampleScene.h"

#include <algorithm>

#include "engine/effects/RuleImage.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/app/Keyboard.h"
#include "game/screens/developer/DeveloperKeys.h"
#include "game/shell/GameMain.h"

namespace {

constexpr int kProgressStep = 12;
constexpr int kHalfWay = 1024;
constexpr int kFullWay = 2048;

// Indexed by transition number. The size follows kLastTransition, so raising that constant without
// adding a name would leave a null entry for Label to format.
const char* const kTransitionNames[CEffectSampleScene::kLastTransition + 1] = {
    "Trans_None",          "Trans_Fade",          "Trans_BitmapFade",      "Trans_Bit1",
    "Trans_Bit2",          "Trans_Bit3",          "Trans_Mosaic1",         "Trans_MosaicFade1",
    "Trans_Mosaic2",       "Trans_MosaicFade2",   "Trans_Mosaic3",         "Trans_MosaicFade3",
    "Trans_Wave1",         "Trans_Wave2",         "Trans_Wave3",           "Trans_Wave4",
    "Trans_Wave5",         "Trans_Wave6",         "Trans_Zoom1",           "Trans_ZoomFade1",
    "Trans_Zoom2",         "Trans_ZoomFade2",     "Trans_RotateZoom1",     "Trans_RotateZoomFade1",
    "Trans_RotateZoom2",   "Trans_RotateZoomFade2", "Trans_RotateZoom3",   "Trans_RotateZoomFade3",
    "Trans_RotateZoom4",   "Trans_RotateZoomFade4", "Trans_TriangleBreak1", "Trans_TriangleBreakFade1",
    "Trans_TriangleBreak2", "Trans_TriangleBreakFade2", "Trans_TriangleBreak3", "Trans_TriangleBreakFade3",
    "Trans_TriangleBreak4", "Trans_TriangleBreakFade4", "Trans_Blur1",     "Trans_Blur2",
    "Trans_Blur3",         "Trans_Blind1",        "Trans_BlindFade1",      "Trans_Blind2",
    "Trans_BlindFade2",    "Trans_Blind3",        "Trans_BlindFade3",      "Trans_Blind4",
    "Trans_BlindFade4",    "Trans_Blind5",        "Trans_BlindFade5",      "Trans_Blind6",
    "Trans_BlindFade6",    "Trans_Zoom3",
};

constexpr char kSentence[] = "文字列表示サンプルなのですよ～♪";

}  // namespace

std::string CEffectSampleScene::Label(int id) {
  // Clamping comes before the lookup: -1 gives the label of 0, and 60 that of 53.
  id = std::clamp(id, 0, kLastTransition);
  return FormatString("%02d:%s", id, kTransitionNames[id]);
}

void CEffectSampleScene::Start() {
  m_PictureA.LoadFile("bg\\bg00e1.bmp", false, false);
  m_PictureB.LoadFile("bg\\bg05m.bmp", false, false);
  m_Id = m_Progress = m_SampleEffect = 0;
  m_Sentence.GetFont()->SetSize(22, 0);
  m_Sentence.SetPosition(20, 500);
  _RestartSentence();
  m_Label.SetPosition(10, 560);
  m_Label.GetFont()->SetSize(16, 0);
  m_Label.SetAppearEffect(1);
  m_Label.SetAppearDuration(10);
  m_Label.SetAppearDelay(1);
  m_Label.SetText(Label(0));
  m_Label.Appear();
  m_Help.GetFont()->SetSize(16, 0);
  m_Help.Render("エフェクトサンプル：[←][→]でエフェクト切り替え", 8);
  TransitionRuleImage.Load("effect\\effect53.bmp", 800, 600);
  TransitionRuleImage.SetLevel(128);
}

void CEffectSampleScene::_RestartSentence() {
  m_Sentence.SetAppearEffect(m_SampleEffect);
  m_Sentence.SetAppearDuration(25);
  m_Sentence.SetAppearDelay(3);
  m_Sentence.SetText(kSentence);
  m_Sentence.Appear();
}

void CEffectSampleScene::Update() {
  m_Progress += kProgressStep;
  // The remainder carries over: 2040 + 12 = 2052 becomes 4. A value of exactly 2048 is kept, and
  // Draw turns it into 1024, the end of the way back.
  if (m_Progress > kFullWay) m_Progress -= kFullWay;
  CKeyboard& keys = m_Game->GetKeyboard();
  const bool left = keys.IsPressed(kKeyLeft), right = keys.IsPressed(kKeyRight);
  if (left || right) {
    // Left at 0 gives 53. With both keys pressed the two steps cancel out, yet the transition is
    // still created afresh.
    if (left) m_Id = m_Id == 0 ? kLastTransition : m_Id - 1;
    if (right) m_Id = m_Id == kLastTransition ? 0 : m_Id + 1;
    m_Player.Create(m_Id);
    // Starts the new transition from its beginning, with the first picture leaving.
    m_Progress = 0;
    m_Label.SetText(Label(m_Id));
    m_Label.Appear();
  }
  const bool up = keys.IsPressed(kKeyUp), down = keys.IsPressed(kKeyDown);
  if (up || down) {
    // The effect number stops at 0 going down but has no upper limit here.
    if (up) m_SampleEffect = std::max(0, m_SampleEffect - 1);
    if (down) ++m_SampleEffect;
    _RestartSentence();
  }
  m_Sentence.Update();
  // Once the reveal is over the sentence is hidden and revealed again, so the effect repeats.
  if (!m_Sentence.IsAppearing()) {
    m_Sentence.HideNow();
    m_Sentence.Appear();
  }
  m_Label.Update();
}

void CEffectSampleScene::Draw() {
  // Progress 1500 is on the way back: the second picture leaves, and the player gets 1500 - 1024 =
  // 476.
  const bool forth = m_Progress < kHalfWay;
  CImage& from = forth ? m_PictureA : m_PictureB;
  CImage& to = forth ? m_PictureB : m_PictureA;
  // Each capture that begins is also ended, even when its picture failed to load and nothing is
  // drawn into it.
  if (m_Player.BeginCaptureOld()) {
    if (from.IsCreated()) from.Draw(0, 0, 0xFFFFFFFFu);
    m_Player.EndCaptureOld();
  }
  if (m_Player.BeginCaptureNew()) {
    if (to.IsCreated()) to.Draw(0, 0, 0xFFFFFFFFu);
    m_Player.EndCaptureNew();
  }
  // Before the first choice there is no transition: the first picture stands still.
  if (!m_Player.Draw(forth ? m_Progress : m_Progress - kHalfWay) && m_PictureA.IsCreated())
    m_PictureA.Draw(0, 0, 0xFFFFFFFFu);
  if (m_Help.IsCreated()) m_Help.Draw(10, 580, 0xFFFFFFFFu);
  m_Label.Draw();
}
