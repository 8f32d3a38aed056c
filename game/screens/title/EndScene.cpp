#include "game/screens/title/EndScene.h"

#include "engine/effects/TransitionColors.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"

namespace {

constexpr int kBlackFrames = 100;
constexpr int kSoundFadeMs = 900;

}  // namespace

void CEndScene::Start() {
  m_Background.LoadFile("obj\\v_000_000.bmp", false, false);
  m_Sheet.LoadFile("obj\\v_000_001.bmp", false, false);
  const POINT positions[2] = {{272, 328}, {272, 368}};
  for (int c = 0; c < 2; ++c) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(c)];
    button.Create(&m_Sheet, 2, 5, c, 0, c, 1, c, 2, c, 3, c, 4);
    button.SetPosition(positions[c].x, positions[c].y);
    button.SetMomentary(true);
    button.SetCanTurnOff(false);
  }
}

void CEndScene::_Finish() {
  CSoundChannels* channels = m_Game->GetSoundChannels();
  for (int group = 0; group < 3; ++group) channels->StopGroup(group, kSoundFadeMs);
  m_Game->GetSceneManager()->ClearStack();
  m_Game->ChangeScene(OuterSceneType::kPause, kFade60);
  if (CMainGameScreen* screen = m_Game->GetMainGameScreen()) screen->Reset();
  m_Game->StoreMainScreenState();
  // The suspended game is gone: the title menu offers no continue from now on.
  m_Game->GetSaveData()->Reset();
}

void CEndScene::Update() {
  auto noPointer = [this] {
    for (CFlashImageButton& button : m_Buttons) {
      button.Update(-1, -1, false);
      button.Tick();
    }
  };
  switch (m_State) {
    case 0:
      if (++m_Counter > kBlackFrames) {
        m_Fade.Set(0, 255, 30);
        m_State = 1;
      }
      break;
    case 1:
      m_Fade.Next();
      noPointer();
      if (m_Fade.IsAtEnd()) m_State = 2;
      break;
    case 2: {
      int x = 0, y = 0;
      m_Game->GetPointer(&x, &y);
      const bool decide = m_Game->IsDecidePressed();
      for (CFlashImageButton& button : m_Buttons) {
        button.Update(x, y, decide);
        button.Tick();
      }
      if (m_Game->IsCancelPressed()) {
        m_Game->PlayCancelSe();
        m_State = 3;
      }
      break;
    }
    case 3:
      noPointer();
      m_Fade.Set(255, 0, 30);
      m_State = 4;
      break;
    case 4:
      noPointer();
      m_Fade.Next();
      if (m_Fade.IsAtEnd()) m_State = 5;
      break;
    case 5:
      noPointer();
      _Finish();
      m_State = 6;
      break;
    default:
      break;
  }
  for (int c = 0; c < 2; ++c) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(c)];
    if (button.IsEntered()) m_Game->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    if (c == kSave)
      m_Game->PushScene(OuterSceneType::kSaveClearData, kFade20);
    else
      m_State = 3;
  }
}

void CEndScene::Draw() {
  switch (m_State) {
    case 1:
    case 4: {
      ClearScreenBlack();
      const D3DCOLOR colour = static_cast<D3DCOLOR>(m_Fade.GetValue()) << 24 | 0xFFFFFFu;
      m_Background.Draw(0, 0, colour);
      for (CFlashImageButton& button : m_Buttons) button.Draw(colour);
      break;
    }
    case 2:
    case 3:
      m_Background.Draw(0, 0, kOpaqueWhite);
      for (CFlashImageButton& button : m_Buttons) button.Draw(kOpaqueWhite);
      break;
    default:
      ClearScreenBlack();
      break;
  }
}
