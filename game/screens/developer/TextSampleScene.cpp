/*
 * Shows ten text lines at once, each repeating its reveal under an effect number worked out from
 * the page. Start places the lines, ShowPage gives them their effects and text, and Update
 * restarts each one separately when its animation ends.
 */
#include "game/screens/developer/TextSampleScene.h"

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/screens/developer/DeveloperKeys.h"
#include "game/shell/GameMain.h"

void CTextSampleScene::Start() {
  m_Help.GetFont()->SetSize(16, 0);
  m_Help.Render("文字表示サンプル：[←][→]で表示切り替え", 8);
  for (int i = 0; i < kLines; ++i) {
    CTextSprite& line = m_Lines[static_cast<size_t>(i)];
    line.GetFont()->SetSize(22, 0);
    line.SetPosition(5 + 400 * (i / 5), 80 + 100 * (i % 5));
  }
  ShowPage();
}

void CTextSampleScene::ShowPage() {
  for (int i = 0; i < kLines; ++i) {
    CTextSprite& line = m_Lines[static_cast<size_t>(i)];
    const int n = i + kLines * m_Page;
    line.SetAppearEffect(n);
    line.SetAppearDuration(30);
    line.SetAppearDelay(5);
    line.SetText(FormatString("表示エフェクト%2d番なんだかんねっ!!", n));
    line.Appear();
  }
}

void CTextSampleScene::Update() {
  CKeyboard& keys = m_Game->GetKeyboard();
  if (keys.IsPressed(kKeyLeft) && m_Page > 0) {
    --m_Page;
    ShowPage();
  } else if (keys.IsPressed(kKeyLeft)) {
    // On the first page Left turns nothing but plays the reveals again.
    ShowPage();
  }
  if (keys.IsPressed(kKeyRight)) {
    ++m_Page;
    ShowPage();
  }
  for (CTextSprite& line : m_Lines) {
    line.Update();
    if (!line.IsAnimating()) {
      line.HideNow();
      line.Appear();
    }
  }
}

void CTextSampleScene::Draw() {
  if (CScreenRenderer* renderer = m_Game->GetRenderer()) renderer->Clear(0xFF646464u);
  for (CTextSprite& line : m_Lines) line.Draw();
  if (m_Help.IsCreated()) m_Help.Draw(10, 580, 0xFFFFFFFFu);
}
