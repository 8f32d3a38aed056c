/*
 * Start builds the buttons, removes those that have nothing to load and places the rest. Update
 * then works in a fixed order: it settles the last request for another screen, takes input once
 * the intro is over and the scene manager is idle, and last advances the intro. Input goes either
 * to the open quit question or to the buttons, whose clicks _Act turns into scene requests. Such a
 * request does not run at once, so m_LeavingButton remembers it until the next update checks what
 * came of it.
 */
#include "game/screens/title/TitleMenuScene.h"

#include <cstdio>

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/Matrix.h"
#include "game/screens/title/TitleScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"

namespace {

constexpr int kQuitDialogKind = 2;
constexpr int kTitleSoundFadeMs = 500;

// What the help line says of each button: nothing yet, for all ten.
const char* const kButtonHelp[CTitleMenuScene::kButtonCount] = {"", "", "", "", "", "", "", "", "", ""};

// Indexed by Button: the first five fill the left column and the rest the right, 40 pixels apart,
// so kHelp (5) opens the right column at (616, 400).
const POINT kButtonPositions[CTitleMenuScene::kButtonCount] = {
    {8, 400}, {8, 440}, {8, 480}, {8, 520}, {8, 560}, {616, 400}, {616, 440}, {616, 480}, {616, 520}, {616, 560},
};

}  // namespace

CTitleMenuScene::~CTitleMenuScene() {
  // Start sets the flag, so a menu destroyed before Start ran releases nothing it did not acquire.
  if (m_BackdropAcquired) m_Game->ReleaseMenuBackdrop();
}

// Loads the saves one after another, slots counted from 1, and stops at the first with clear data.
// A slot without a path or with a save that does not load is passed over. With no clear data
// anywhere, every slot is tried.
bool CTitleMenuScene::AnySlotHoldsClearData() {
  for (int slot = 1; slot <= CSaveData::kSlotCount; ++slot) {
    std::string path;
    if (!CSaveData::GetSlotPath(slot, &path)) continue;
    CSaveData save;
    if (save.Load(path.c_str()) && save.m_ClearData != 0) return true;
  }
  return false;
}

void CTitleMenuScene::Start() {
  m_Game->AcquireMenuBackdrop(true, true);
  m_BackdropAcquired = true;
  m_Logo.LoadFile("obj\\b000_004.bmp", false, false);
  m_Panel.LoadFile("obj\\b000_007.bmp", false, false);
  m_Sheet.LoadFile("obj\\b000_008.bmp", false, false);
  for (int i = 0; i < kButtonCount; ++i) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(i)];
    // The sheet is a grid of 10 by 5 pictures: column i belongs to button i, and rows 0 to 4 hold
    // its five pictures.
    button.Create(&m_Sheet, 10, 5, i, 0, i, 1, i, 2, i, 3, i, 4);
    button.SetCanTurnOff(false);  // a button stays on once clicked
  }
  // A released button keeps its place in the array, so the indexes still match Button and the
  // position table.
  if (m_Game->GetSaveData()->m_HasGame == 0) m_Buttons[kContinue].Release();
  if (!AnySlotHoldsClearData()) m_Buttons[kClearDataLoad].Release();
  _Place();
  // Quit turns itself off again, so it works after the question was cancelled.
  m_Buttons[kQuit].SetMomentary(true);
  m_HelpLine.GetFont()->SetSize(22, 0);
  m_HelpLine.SetCharsPerLine(36);
  m_HelpLine.SetLineGap(2);
  m_HelpLine.SetCharGap(0);
  m_HelpLine.SetAppearEffect(1);
  m_HelpLine.SetAppearDuration(10);
  m_HelpLine.SetAppearDelay(1);
  m_HelpLine.SetDisappearEffect(1);
  m_HelpLine.SetDisappearDuration(10);
  m_HelpLine.SetDisappearDelay(0);
  m_HelpLine.SetPosition(200, 440);
  // Sounds still playing from the title animation are left alone; only a stopped one is opened and
  // faded in over 1000 ms.
  StartTitleSounds(m_Game, 1000, true);
  m_Game->ClearMainScreenUsers();
  m_Game->EndReplay();
}

void CTitleMenuScene::_Place() {
  for (int i = 0; i < kButtonCount; ++i)
    m_Buttons[static_cast<size_t>(i)].SetPosition(kButtonPositions[i].x, kButtonPositions[i].y);
}

void CTitleMenuScene::_FadeOutTitleSounds() {
  m_Game->m_TitleSound1.FadeOutStop(kTitleSoundFadeMs);
  m_Game->m_TitleSound2.FadeOutStop(kTitleSoundFadeMs);
}

void CTitleMenuScene::Quit() {
  m_Game->ChangeScene(OuterSceneType::kQuit);
  _FadeOutTitleSounds();
  m_LeavingButton = kQuit;
}

// Runs at the start of the update after a request. The button is cleared first, so each request is
// checked once. If the menu is still current, the clicked button is turned off by hand, because
// the buttons stay on once clicked, and the sounds that were fading out are started again.
void CTitleMenuScene::_CheckLeaving() {
  if (m_LeavingButton < 0) return;
  const int button = m_LeavingButton;
  m_LeavingButton = -1;
  if (m_Game->GetSceneManager()->GetCurrentScene() != this) return;  // on its way out
  m_Buttons[static_cast<size_t>(button)].TurnOff();
  // Passing false restarts the sounds even if the 500 ms fade-out has not finished and they still
  // count as playing.
  StartTitleSounds(m_Game, 1000, false);
}

void CTitleMenuScene::_Act(int button) {
  switch (button) {
    case kNewGame:
      m_Game->ChangeScene(OuterSceneType::kStartGame);
      if (CMainGameScreen* screen = m_Game->GetMainGameScreen()) screen->Reset();
      break;
    case kClearDataLoad:
      m_Game->CallScene(OuterSceneType::kLoadClearData, kFade15);
      break;
    case kLoad:
      m_Game->CallScene(OuterSceneType::kLoad, kFade15);
      break;
    case kContinue:
      m_Game->ChangeScene(OuterSceneType::kResumeGame);
      break;
    case kOptions:
      m_Game->CallScene(OuterSceneType::kConfig, kFade15);
      break;
    case kHelp:
      m_Game->CallScene(OuterSceneType::kHelp, kFade15);
      break;
    case kCgGallery:
      m_Game->CallScene(OuterSceneType::kCgGallery, kFade15);
      break;
    case kReplayGallery:
      m_Game->CallScene(OuterSceneType::kReplayGallery, kFade15);
      break;
    case kMusicRoom:
      m_Game->CallScene(OuterSceneType::kMusicRoom, kFade15);
      break;
    case kQuit:
      if (m_Game->GetConfig()->m_Confirm != 0) {
        m_Dialog.SetKind(kQuitDialogKind);
        m_Dialog.Open();
      } else {
        Quit();
      }
      // Quit leaves early: Quit() has already faded the sounds and set m_LeavingButton, and while
      // the question is merely open the sounds must go on.
      return;
    default:
      return;
  }
  _FadeOutTitleSounds();
  m_LeavingButton = button;
}

void CTitleMenuScene::_UpdateDialog() {
  for (int i = 0; i < 2; ++i)
    if (m_Dialog.IsButtonEntered(i)) m_Game->PlaySelectSe();
  // The kind is read before the dialog is closed, as it decides afterwards whether a yes leaves
  // the program.
  const bool quitKind = m_Dialog.GetKind() == kQuitDialogKind;
  if (m_Dialog.IsButtonClicked(0)) {
    m_Game->PlayDecideSe();
    m_Dialog.Close();
    if (quitKind) Quit();
  } else if (m_Dialog.IsButtonClicked(1) || m_Game->IsCancelPressed()) {
    m_Game->PlayCancelSe();
    if (quitKind) m_Dialog.Close();
  }
}

// All buttons are updated before any of them is acted on. The hover result is gathered over the
// whole row, so moving from one button straight to another swaps the help text, and the line
// disappears only when no button is under the pointer.
void CTitleMenuScene::_UpdateButtons(int x, int y, bool decide) {
  for (CFlashImageButton& button : m_Buttons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  bool hovered = false;
  for (int i = 0; i < kButtonCount; ++i) {
    CFlashImageButton& button = m_Buttons[static_cast<size_t>(i)];
    if (button.IsHover()) hovered = true;
    if (button.IsEntered()) {
      m_Game->PlaySelectSe();
      m_HelpLine.SetText(kButtonHelp[i]);
      m_HelpLine.Appear();
    }
    if (button.IsTurnedOn()) {
      m_Game->PlayDecideSe();
      _Act(i);
    }
  }
  if (!hovered) m_HelpLine.Disappear();
}

void CTitleMenuScene::Update() {
  _CheckLeaving();
  m_Game->UpdateMenuBackdrop();
  m_HelpLine.Update();
  // The intro is advanced further down, so the frame that ends it still takes no input; the first
  // click counts one update later.
  if (m_IntroState >= 2 && !m_Game->IsSceneBusy()) {
    int x = 0, y = 0;
    m_Game->GetPointer(&x, &y);
    const bool decide = m_Game->IsDecidePressed();
    m_Dialog.UpdateInput(x, y, decide);
    m_Dialog.Update();
    // The open question takes all input; a dialog whose pictures are gone counts as shut.
    if (m_Dialog.IsOpen() && m_Dialog.GetBackground().IsCreated())
      _UpdateDialog();
    else
      _UpdateButtons(x, y, decide);
  }
  if (m_IntroState == 0) {
    m_Slide.Set(200, 0, -30);
    m_Fade.Set(0, 255, 30);
    m_IntroState = 1;
  }
  // Not an else branch: the frame that sets up the curves also takes their first step. The slide
  // and the fade must both have ended before the menu becomes ready.
  if (m_IntroState == 1) {
    m_Slide.Next();
    m_Fade.Next();
    if (m_Slide.IsAtEnd() && m_Fade.IsAtEnd()) m_IntroState = 2;
    m_OffsetX = 0;
    // The offset runs from 200 to 0, so the panel, drawn at 400 plus the offset, starts at y 600
    // and comes to rest at 400.
    m_OffsetY = m_Slide.GetValue();
  }
}

void CTitleMenuScene::Draw() {
  m_Game->DrawMenuBackdrop();
  m_Logo.Draw(336, 32, kOpaqueWhite);
  if (m_IntroState < 2) {
    const D3DCOLOR colour = static_cast<D3DCOLOR>(m_Fade.GetValue()) << 24 | 0xFFFFFFu;
    m_Panel.Draw(m_OffsetX, 400 + m_OffsetY, colour);
    Matrix4 slide;
    MatrixTranslation(slide, static_cast<float>(m_OffsetX), static_cast<float>(m_OffsetY), 0.0f);
    // The buttons hold their final positions from Start on; only the drawing is shifted, by the
    // same offset as the panel, so nothing has to be placed again when the intro ends.
    for (CFlashImageButton& button : m_Buttons) button.DrawTransformed(colour, slide);
  } else {
    m_Panel.Draw(0, 400, kOpaqueWhite);
    for (CFlashImageButton& button : m_Buttons) button.Draw(kOpaqueWhite);
  }
  m_HelpLine.Draw();
  m_Dialog.Draw();
}

void CTitleMenuScene::Restore() {
  for (CFlashImageButton& button : m_Buttons) button.Restore();
  m_HelpLine.Restore();
  m_Dialog.Restore();
}
