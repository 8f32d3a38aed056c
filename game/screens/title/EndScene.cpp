/*
 * Update first runs the one table row that matches m_State, then reads both buttons whatever the
 * state is. A row that answers true moves m_State on to its successor, while the finish button
 * sets the same state 3 that cancel reaches through the table. m_Fade is shared: the rows set and
 * step it, and Draw turns its value into the alpha of picture and buttons. _Finish runs from the
 * last row, once the fade-out has ended.
 */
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
    // The sheet is a grid of 2 by 5 pictures: button c takes the five at (c, 0) to (c, 4).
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
  // The reset comes before the store, so the story that just ended is not what gets stored.
  if (CMainGameScreen* screen = m_Game->GetMainGameScreen()) screen->Reset();
  m_Game->StoreMainScreenState();
  // The suspended game is gone: the title menu offers no continue from now on.
  m_Game->GetSaveData()->Reset();
}

void CEndScene::_NoPointer() {
  for (CFlashImageButton& button : m_Buttons) {
    button.Update(-1, -1, false);
    button.Tick();
  }
}

bool CEndScene::_WhileBlack(int32_t&) {
  // Calls 1 to 100 wait; the 101st sets up the fade.
  if (++m_Counter <= kBlackFrames) return false;
  m_Fade.Set(0, 255, 30);
  return true;
}

bool CEndScene::_WhileFadingIn(int32_t&) {
  m_Fade.Next();
  _NoPointer();
  return m_Fade.IsAtEnd();
}

bool CEndScene::_Choose(int32_t&) {
  int x = 0, y = 0;
  m_Game->GetPointer(&x, &y);
  const bool decide = m_Game->IsDecidePressed();
  for (CFlashImageButton& button : m_Buttons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  // Answering true moves on to state 3, the same place the finish button leads to.
  if (!m_Game->IsCancelPressed()) return false;
  m_Game->PlayCancelSe();
  return true;
}

bool CEndScene::_StartFadeOut(int32_t&) {
  _NoPointer();
  m_Fade.Set(255, 0, 30);
  return true;
}

bool CEndScene::_WhileFadingOut(int32_t&) {
  _NoPointer();
  m_Fade.Next();
  return m_Fade.IsAtEnd();
}

bool CEndScene::_Leave(int32_t&) {
  _NoPointer();
  _Finish();
  return true;
}

std::span<const CEndScene::StateRow> CEndScene::_States() {
  using S = CEndScene;
  static constexpr StateRow kRows[] = {
      {0, &S::_WhileBlack, 1},
      {1, &S::_WhileFadingIn, 2},
      {2, &S::_Choose, 3},  // the finish button goes on to 3 too
      {3, &S::_StartFadeOut, 4},
      {4, &S::_WhileFadingOut, 5},
      {5, &S::_Leave, 6},
  };
  return kRows;
}

void CEndScene::Update() {
  RunScreenStep(*this, _States(), m_State);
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
      // The fade value becomes the top byte over white: 128 gives 0x80FFFFFF, the picture half
      // transparent over the black just cleared.
      const D3DCOLOR colour = static_cast<D3DCOLOR>(m_Fade.GetValue()) << 24 | 0xFFFFFFu;
      m_Background.Draw(0, 0, colour);
      for (CFlashImageButton& button : m_Buttons) button.Draw(colour);
      break;
    }
    case 2:
    // State 3 is drawn once, in the frame that chose to leave; the fade-out is set up in the next
    // update.
    case 3:
      m_Background.Draw(0, 0, kOpaqueWhite);
      for (CFlashImageButton& button : m_Buttons) button.Draw(kOpaqueWhite);
      break;
    default:
      ClearScreenBlack();
      break;
  }
}
