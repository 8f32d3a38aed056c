/*
 * Update advances the backdrop and the two sprites, then runs the row of _Steps that matches
 * m_Step. The first four steps bring in the two sprites one after the other, step 4 swings the
 * third picture, step 5 spins it and step 6 keeps asking for the menu. The steps only write
 * m_SwingAngle and m_SwingAlpha; Draw reads them from step 4 on, through a matrix or, on the
 * software screen, through _DrawSwingOnCpu. StartTitleSounds works on sounds owned by the game,
 * which is why they outlive this scene and the menu can call it too.
 */
#include "game/screens/title/TitleScene.h"

#include <algorithm>

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/SinTable.h"
#include "engine/graphics/ImageSoft.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/GDIScreen.h"
#include "engine/software_effects/RotateBlt.h"
#include "game/shell/GameMain.h"
#include "platform/dshow/dshow.h"

namespace {

// The swinging picture's unrotated top-left corner.
constexpr int kSwingX = 264;
constexpr int kSwingY = 480;

}  // namespace

void StartTitleSounds(CGameMain* game, int fadeInMs, bool onlyWhenStopped) {
  const int se = game->GetConfig()->m_SeVolume;
  struct Ambience {
    CSoundFade* sound;
    const char* file;
    int level;
  } ambiences[] = {
      {&game->m_TitleSound1, "se\\se_263.ogg", se * 30 / 100 * 10},
      {&game->m_TitleSound2, "se\\se_476.ogg", se * 20 / 100 * 10},
  };
  for (const Ambience& a : ambiences) {
    // A sound that is already running is neither reopened nor faded in again, so it goes on
    // without a break.
    if (onlyWhenStopped && a.sound->IsPlaying()) continue;
    a.sound->Open(a.file);
    a.sound->SetVolumeLevel(a.level);
    a.sound->SetPanLevel(0);
    a.sound->PlayFadeIn(0, fadeInMs, 0);
  }
}

CTitleScene::~CTitleScene() {
  // Only a backdrop that Start acquired is given back.
  if (m_BackdropAcquired) m_Game->ReleaseMenuBackdrop();
}

void CTitleScene::Start() {
  // A new game's movie comes a little after the title: its decoders load meanwhile, off this
  // thread (once for the whole run).
  platform::PreloadMovieDecoders();
  m_Game->AcquireMenuBackdrop(true, true);
  m_BackdropAcquired = true;
  m_TopPicture.LoadFile("obj\\b000_004.bmp", false, false);
  m_BottomPicture.LoadFile("obj\\b000_005.bmp", false, false);
  m_SwingPicture.LoadFile("obj\\b000_006.bmp", false, false);
  m_TopSprite.SetImage(&m_TopPicture);
  m_TopSprite.SetPosition(336, 32);
  m_TopSprite.SetAlpha(256);
  m_TopSprite.SetDuration(80);
  m_BottomSprite.SetImage(&m_BottomPicture);
  m_BottomSprite.SetPosition(512, 552);
  m_BottomSprite.SetAlpha(256);
  m_BottomSprite.SetDuration(20);
  StartTitleSounds(m_Game, 2000, false);
  m_Game->ClearMainScreenUsers();
  m_Game->EndReplay();
}

bool CTitleScene::_ShowTop(int32_t&) {
  // Nothing starts while the transition into the scene runs.
  if (m_Game->IsSceneBusy()) return false;
  m_TopSprite.Appear();
  return true;
}

// A sprite that is not yet visible counts as waiting too, so the step cannot pass before the
// picture is on show.
bool CTitleScene::_WhileTopAppears(int32_t&) { return m_TopSprite.IsVisible() && !m_TopSprite.IsAppearing(); }

bool CTitleScene::_ShowBottom(int32_t&) {
  m_BottomSprite.Appear();
  return true;
}

bool CTitleScene::_WhileBottomAppears(int32_t&) { return m_BottomSprite.IsVisible() && !m_BottomSprite.IsAppearing(); }

bool CTitleScene::_SwingUntilPressed(int32_t&) {
  // From 0 the picture is opaque after 64 frames: 63 * 4 is 252, and the next step is capped at
  // 255.
  m_SwingAlpha = std::min(m_SwingAlpha + 4, 255);
  // The sine is scaled by 65536, so the angle swings by about 10 of 512 steps, some 7 degrees, to
  // either side.
  m_SwingAngle = (FixedSin(m_SwingPhase) * 10) >> 16;
  m_SwingPhase += 4;
  // The phase wraps at 512; at 4 a frame one full swing takes 128 frames.
  if (m_SwingPhase > 511) m_SwingPhase -= 512;
  if (!m_Game->IsDecidePressed() && !m_Game->IsCancelPressed()) return false;
  // The spin starts from the present angle, so the picture does not jump when the press comes in
  // mid-swing.
  m_SpinCurve.Set(m_SwingAngle, 512, -30);
  m_BottomSprite.Disappear();
  m_Game->PlayDecideSe();
  return true;
}

bool CTitleScene::_WhileSpinning(int32_t& next) {
  // Taking off 9 a frame brings a full 255 to 0 in 29 frames; a picture that was still fading in
  // is gone sooner.
  m_SwingAlpha = std::max(m_SwingAlpha - 9, 0);
  m_SpinCurve.Next();
  if (!m_SpinCurve.IsAtEnd()) {
    m_SwingAngle = m_SpinCurve.GetValue();
    return false;
  }
  m_SwingPhase = 0;
  m_SwingAngle = 512;  // the curve's end: a full turn
  // The menu is asked for in the frame the spin ends.
  _ToMenu(next);
  return true;
}

bool CTitleScene::_ToMenu(int32_t&) {
  m_Game->ChangeScene(OuterSceneType::kTitleMenu);
  // False keeps the table on step 6, so the next update asks again. _WhileSpinning ignores this
  // answer and moves on to step 6 itself.
  return false;
}

std::span<const CTitleScene::StepRow> CTitleScene::_Steps() {
  using S = CTitleScene;
  static constexpr StepRow kRows[] = {
      {0, &S::_ShowTop, 1},
      {1, &S::_WhileTopAppears, 2},
      {2, &S::_ShowBottom, 3},
      {3, &S::_WhileBottomAppears, 4},
      {4, &S::_SwingUntilPressed, 5},
      {5, &S::_WhileSpinning, 6},
      {6, &S::_ToMenu, 6},  // asked again until the scene has changed
  };
  return kRows;
}

void CTitleScene::Update() {
  m_Game->UpdateMenuBackdrop();
  m_TopSprite.Update();
  m_BottomSprite.Update();
  RunScreenStep(*this, _Steps(), m_Step);
}

void CTitleScene::Draw() {
  m_Game->DrawMenuBackdrop();
  m_TopSprite.Draw();
  m_BottomSprite.Draw();
  // Before step 4 the swinging picture has not begun to show.
  if (m_Step < 4) return;
  CScreenRenderer* renderer = m_Game->GetRenderer();
  if (_DrawSwingOnCpu(renderer)) return;
  auto [width, height] = m_SwingPicture.GetSize();
  // The mask wraps any angle into the table's 512 steps: -10 becomes 502, and the 512 at the end
  // of the spin becomes 0, upright. A quarter turn, 128 steps, further on gives the cosine.
  const float sine = static_cast<float>(FixedSin(m_SwingAngle & 511)) / 65536.0f;
  const float cosine = static_cast<float>(FixedSin((m_SwingAngle + 128) & 511)) / 65536.0f;
  Matrix4 toCentre, rotation, toPlace, matrix;
  // The same halved size is taken off here and added back in toPlace, so at angle 0 the corner
  // lands exactly on (264, 480), for odd sizes too.
  MatrixTranslation(toCentre, -static_cast<float>(width / 2), -static_cast<float>(height / 2), 0.0f);
  MatrixIdentity(rotation);
  rotation.m[0] = cosine;
  rotation.m[1] = sine;
  rotation.m[4] = -sine;
  rotation.m[5] = cosine;
  MatrixTranslation(toPlace, static_cast<float>(kSwingX + width / 2), static_cast<float>(kSwingY + height / 2), 0.0f);
  // The order matters: centre to the origin, then the turn, then out to the place. Turning first
  // would swing the picture round its corner.
  toCentre.Multiply(matrix, rotation);
  matrix.Multiply(matrix, toPlace);
  renderer->SetTextureFilter(2, 2);
  m_SwingPicture.DrawWithMatrix(0, 0, matrix, static_cast<D3DCOLOR>(m_SwingAlpha) << 24 | 0xFFFFFFu);
  // The filter is the renderer's state and outlasts this draw, so it is set back for the pictures
  // that follow.
  renderer->SetTextureFilter(1, 1);
}

// The CPU renderer's draw through a matrix can only move a picture: on the GDI screen the
// swinging picture is turned about its centre by the CPU's rotated copy instead (nearest
// samples, where Direct3D filters linearly). The copy turns the other way round and counts
// 1024 steps a turn.
bool CTitleScene::_DrawSwingOnCpu(CScreenRenderer* renderer) {
  CSoftScreenRenderer* soft = renderer != nullptr ? renderer->AsSoftware() : nullptr;
  auto* picture = dynamic_cast<CImageSoftBase*>(m_SwingPicture.AsSoftware());
  // False hands the drawing back to the matrix path in Draw.
  if (soft == nullptr || picture == nullptr) return false;
  CSurface* screen = soft->GetScreen() != nullptr ? soft->GetScreen()->GetSurface() : nullptr;
  // True although nothing is drawn: this is the software renderer, and the matrix path could not
  // turn the picture either.
  if (screen == nullptr || !picture->IsCreated()) return true;
  int screenWidth = 0, screenHeight = 0;
  screen->GetSize(&screenWidth, &screenHeight);
  const auto [width, height] = m_SwingPicture.GetSize();
  const POINT corner{kSwingX, kSwingY};
  const RECT whole{0, 0, width, height};
  const RECT clip{0, 0, screenWidth, screenHeight};
  // The angle is negated for the opposite direction and doubled for 1024 steps: 10 becomes 502,
  // then 1004, which is 20 short of a full turn.
  RotatePivot{}.RotateBlt(screen, picture->GetInnerImage(), &corner, &whole, &clip, m_SwingAlpha,
                          ((-m_SwingAngle) & 511) * 2);
  return true;
}

void CTitleScene::Restore() {
  m_TopSprite.Restore();
  m_BottomSprite.Restore();
}
