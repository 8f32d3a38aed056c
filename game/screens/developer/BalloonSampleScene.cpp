/*
 * Runs four balloons through a repeating cycle of showing, hiding and a pause, with effect numbers
 * worked out from the page. Start builds the balloons, and ShowPage sets them up again at each
 * page key; Update then drives each one by its own state and counter. Start has to run first,
 * since the other methods dereference the balloon pointers.
 */
#include "game/screens/developer/BalloonSampleScene.h"

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/screens/developer/DeveloperKeys.h"
#include "game/shell/GameMain.h"

namespace {
constexpr int kHiddenFrames = 30;
}  // namespace

void CBalloonSampleScene::Start() {
  m_Help.GetFont()->SetSize(16, 0);
  m_Help.Render("吹き出し表示サンプル：[←][→]で表示切り替え", 8);
  m_Strip.LoadFile("obj\\f000_000.bmp", false, false);
  for (int i = 0; i < kBalloons; ++i) {
    auto balloon = std::make_unique<CTalkBalloon>();
    balloon->SetFrameStrip(&m_Strip, kFrames);
    // Fills column by column: balloons 0 and 1 stand at x 20, y 80 and 380, balloons 2 and 3 at x
    // 420.
    balloon->SetPosition(20 + 400 * (i / 2), i % 2 == 1 ? 380 : 80);
    m_Balloons[static_cast<size_t>(i)] = std::move(balloon);
  }
  ShowPage();
}

void CBalloonSampleScene::ShowPage() {
  for (int i = 0; i < kBalloons; ++i) {
    CTalkBalloon& balloon = *m_Balloons[static_cast<size_t>(i)];
    // Balloon 3 on page 2 gets n = 11, so effect 11 and frame 11 % 9 = 2.
    const int n = i + kBalloons * m_Page;
    balloon.SetFrame(n % kFrames);
    balloon.SetShowEffect(n, 30);
    balloon.SetHideEffect(n, 30);
    balloon.SetRevealEffect(1, 10);  // the show and hide effects vary; the reveal stays one
    balloon.SetRevealDelay(2);
    balloon.SetText(FormatString("表示エフェクト%2d番なんだかんねっ!!", n));
    balloon.Show();
    m_Counters[static_cast<size_t>(i)] = 0;
  }
}

void CBalloonSampleScene::Update() {
  CKeyboard& keys = m_Game->GetKeyboard();
  if (keys.IsPressed(kKeyLeft)) {
    // On page 0 Left keeps the page but still restarts its balloons.
    if (m_Page > 0) --m_Page;
    ShowPage();
  }
  if (keys.IsPressed(kKeyRight)) {
    ++m_Page;
    ShowPage();
  }
  for (int i = 0; i < kBalloons; ++i) {
    CTalkBalloon& balloon = *m_Balloons[static_cast<size_t>(i)];
    balloon.Update();
    if (balloon.IsVisible() && !balloon.IsChanging()) {
      balloon.Hide();
    } else if (!balloon.IsVisible() && ++m_Counters[static_cast<size_t>(i)] > kHiddenFrames) {
      // Reached on the 31st update that finds the balloon not visible, when the counter passes 30.
      balloon.HideNow();
      balloon.Show();
      m_Counters[static_cast<size_t>(i)] = 0;
    }
  }
}

void CBalloonSampleScene::Draw() {
  if (CScreenRenderer* renderer = m_Game->GetRenderer()) renderer->Clear(0xFF646464u);
  for (auto& balloon : m_Balloons) balloon->Draw();
  if (m_Help.IsCreated()) m_Help.Draw(10, 580, 0xFFFFFFFFu);
}

void CBalloonSampleScene::Restore() {
  for (auto& balloon : m_Balloons) balloon->Restore();
}
