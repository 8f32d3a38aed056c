/*
 * Runs the credits as several small state machines advanced once per update. The intro picture
 * shrinks into the left side, a frame fades in around it, and only then do the text lines start
 * rising on the right. Meanwhile a separate timer cross-fades pages over the intro picture, using
 * two slots in turn. Start sets up the pictures, music and page order; Update moves the states and
 * releases pictures no longer needed; Draw only reads them.
 */
#include "game/week/movie/StaffRoll.h"

#include <cstdio>
#include <string>

#include "engine/foundation/Matrix.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/sound/SoundChannels.h"
#include "game/shell/GameMain.h"

namespace {

constexpr int kMusicGroup = 0;
constexpr int kCreditsChannel = 11;
// Shared by both movements and the scale, so the picture reaches its place and its size on the
// same update.
constexpr int kIntroSteps = 160;
constexpr float kLineSpeed = 1.37f;
constexpr int kLineX = 376;
constexpr int kPageX = 48, kPageY = 88;
constexpr int kFrameX = 40, kFrameY = 80;
constexpr DWORD kFilterPoint = 1, kFilterLinear = 2;

std::string LinePath(int line) {
  char path[32];
  std::snprintf(path, sizeof(path), "obj\\x000_%03d.bmp", line + 2);
  return path;
}

int ImageHeight(CImage& image) { return image.GetSize().second; }

}  // namespace

CStaffRoll::CStaffRoll(IInnerSceneOwner* owner) : m_Owner(owner) {}

void CStaffRoll::Start() {
  CGameMain* game = m_Owner->GetGame();
  m_Owner->SuppressHintPanel(true);
  m_IntroStep = 1;
  m_Intro.LoadFile(m_Owner->GetLayerImagePath(100), false, false);
  // The shrink divides by the picture's width: without a picture the scale stays whole.
  const int width = m_Intro.IsCreated() ? m_Intro.GetSize().first : 0;
  // Scales are whole numbers with 1024 as full size. A picture 640 wide gets 320 / 640 * 1024 =
  // 512, half size. Moved to x 40, it then ends at 360, left of the lines at 376.
  const int scale = width > 0 ? static_cast<int>(320.0 / width * 1024.0) : 1024;
  m_IntroX.Set(0, 40, kIntroSteps);
  m_IntroY.Set(0, 80, kIntroSteps);
  m_IntroScale.Set(1024, scale, kIntroSteps);

  CSoundChannels* channels = game->GetSoundChannels();
  // The groups are stopped before the credits music is opened, since that music plays in group 0
  // and would otherwise be stopped with it.
  for (int group = 0; group < 3; ++group) channels->StopGroup(group, 3000);
  channels->OpenFile(kMusicGroup, kCreditsChannel, "bgm\\bgm_018.ogg");
  channels->SetVolume(kMusicGroup, kCreditsChannel, 100);
  channels->SetPan(kMusicGroup, kCreditsChannel, 0);
  channels->Play(kMusicGroup, kCreditsChannel, 0, 4500, 0);
  game->MarkBgmHeard("bgm\\bgm_018.ogg");

  CRandomMT random;
  const int order = static_cast<int>(random.NextBelow(3));
  m_PageTable[0] = -1;
  for (int i = 0; i < 8; ++i) m_PageTable[i + 1] = kPageOrders[order][i];
  m_PageTable[9] = kLastPage;
  // The negative start gives the intro more time: the first page comes on the 701st update, later
  // ones 551 updates apart.
  m_PageTimer = -150;
}

void CStaffRoll::Update() {
  CGameMain* game = m_Owner->GetGame();
  if (game->IsCancelPressed()) {
    game->GetSoundChannels()->StopGroup(kMusicGroup, 500);
    m_Owner->FadeToBlankSlow();
    return;
  }

  if (++m_PageTimer > 550) {
    m_PageTimer = 0;
    // The index is raised before it is used and the table has ten entries, so after the last page
    // the timer goes on without effect and that page stays.
    if (++m_PageIndex < 10) ShowPage(m_PageTable[m_PageIndex]);
  }

  if (m_LineState == 0) {
    // Waiting for both keeps the lines from rising behind the large intro picture.
    if (m_IntroStep == 4 && m_FrameState == 2) m_LineState = 100;
  } else if (m_LineState == 150) {
    // Line 16's wait ends once it has left the top, so the last line comes on an empty side.
    if (m_LineActive[16] == 0) m_LineState = 151;
  } else if (m_LineState >= 100 && m_LineState < 150) {
    const int k = (m_LineState - 100) / 3;
    switch ((m_LineState - 100) % 3) {
      case 0:
        StartLine(k);
        ++m_LineState;
        break;
      case 1:
        if (IsLineIn(k)) {
          m_LineWait = 150;
          ++m_LineState;
        }
        break;
      default:
        if (m_LineWait <= 0) ++m_LineState;
        break;
    }
  } else if (m_LineState == 151) {
    StartLine(17);
    m_LineState = 152;
  } else if (m_LineState == 152) {
    if (IsLineIn(17)) {
      m_LineWait = 330;
      m_LineState = 153;
    }
  } else if (m_LineState == 153) {
    if (m_LineWait <= 0) m_LineState = 154;
  } else if (m_LineState == 154) {
    m_Owner->FadeToBlankSlow();
    // State 155 matches no branch, so the fade is asked for only once here.
    m_LineState = 155;
  }
  // Runs after the states, so a wait of 150 already drops to 149 in the update that sets it, and
  // the state moves on 150 updates later.
  --m_LineWait;

  switch (m_IntroStep) {
    case 1:
      // The shrink holds until the scene change is over, so that it is seen from its beginning.
      if (!m_Owner->IsSceneChanging()) m_IntroStep = 2;
      break;
    case 2:
      m_IntroX.Next();
      m_IntroY.Next();
      m_IntroScale.Next();
      if (m_IntroX.IsAtEnd() && m_IntroY.IsAtEnd() && m_IntroScale.IsAtEnd()) m_IntroStep = 3;
      break;
    case 3:
      m_Frame.LoadFile("obj\\x000_001.bmp", false, false);
      m_FrameState = 1;
      m_FrameFade.Set(0, 255, 60);
      m_IntroStep = 4;
      break;
    default:
      break;
  }

  for (int line = 0; line < kLines; ++line) {
    if (m_LineActive[line] == 0) continue;
    m_LineY[line] -= kLineSpeed;
    // A line is dropped only when its bottom edge is more than 4 pixels above the screen. The
    // height comes from the picture, so it has to be read before the release.
    if (m_LineY[line] < -4.0f - static_cast<float>(ImageHeight(m_LineImages[line]))) {
      m_LineImages[line].Release();
      m_LineActive[line] = 0;
    }
  }

  for (int slot = 0; slot < 2; ++slot) {
    if (m_PageState[slot] != 1) continue;
    m_PageFade[slot].Next();
    if (m_PageFade[slot].IsAtEnd()) {
      m_PageState[slot] = 2;
      // At full opacity the new page has replaced the old page and the intro picture, so both can
      // go. Releasing them earlier would leave black behind the fade.
      m_Pages[1 - slot].Release();
      m_Intro.Release();
    }
  }

  if (m_FrameState == 1) {
    m_FrameFade.Next();
    if (m_FrameFade.IsAtEnd()) m_FrameState = 2;
  }
}

void CStaffRoll::ShowPage(int page) {
  // The new page takes the other slot, so the old one stays loaded beneath it during the 120 steps
  // of the fade.
  m_CurrentPage = 1 - m_CurrentPage;
  m_PageState[m_CurrentPage] = 1;
  m_PageFade[m_CurrentPage].Set(0, 255, 120);
  char path[32];
  std::snprintf(path, sizeof(path), "obj\\staffr\\%04d.bmp", page);
  m_Pages[m_CurrentPage].LoadFile(path, false, false);
}

void CStaffRoll::StartLine(int line) {
  m_LineImages[line].Release();
  m_LineActive[line] = 0;
  m_LineImages[line].LoadFile(LinePath(line), false, false);
  m_LineActive[line] = 1;
  m_LineY[line] = 600.0f;
}

bool CStaffRoll::IsLineIn(int line) {
  // The line is in once its bottom edge rises above 600. It starts with its top there, so a
  // picture 137 high needs about 100 updates at 1.37 each.
  return m_LineActive[line] != 0 && m_LineY[line] + static_cast<float>(ImageHeight(m_LineImages[line])) < 600.0f;
}

void CStaffRoll::Draw() {
  CGameMain* game = m_Owner->GetGame();
  CScreenRenderer* renderer = game->GetRenderer();
  if (renderer == nullptr) return;
  renderer->SetTextureFilter(kFilterLinear, kFilterLinear);
  renderer->Clear(0xFF000000u);

  for (int line = 0; line < kLines; ++line)
    if (m_LineActive[line] != 0) m_LineImages[line].Draw(kLineX, static_cast<int>(m_LineY[line]), 0xFFFFFFFFu);

  if (m_IntroStep == 1) {
    m_Intro.Draw(0, 0, 0xFFFFFFFFu);
  } else if (m_IntroStep >= 2) {
    const float scale = static_cast<float>(m_IntroScale.GetValue()) / 1024.0f;
    Matrix4 scaling, moving, both;
    MatrixScaling(scaling, scale, scale, 1.0f);
    MatrixTranslation(moving, static_cast<float>(m_IntroX.GetValue()), static_cast<float>(m_IntroY.GetValue()), 0.0f);
    // Scaling comes before the movement; the other way round, the offsets 40 and 80 would shrink
    // too.
    scaling.Multiply(both, moving);
    m_Intro.DrawWithMatrix(0, 0, both, 0xFFFFFFFFu);
  }

  for (int i = 0; i < 2; ++i) {
    // The older slot is drawn first so the current page fades in over it. The fade value becomes
    // the top byte of the colour: 128 gives 0x80FFFFFF, about half opaque.
    const int slot = i == 0 ? 1 - m_CurrentPage : m_CurrentPage;
    if (m_PageState[slot] == 1)
      m_Pages[slot].Draw(kPageX, kPageY, static_cast<uint32_t>(m_PageFade[slot].GetValue()) << 24 | 0xFFFFFFu);
    else if (m_PageState[slot] == 2)
      m_Pages[slot].Draw(kPageX, kPageY, 0xFFFFFFFFu);
  }

  if (m_FrameState == 1)
    m_Frame.Draw(kFrameX, kFrameY, static_cast<uint32_t>(m_FrameFade.GetValue()) << 24 | 0xFFFFFFu);
  else if (m_FrameState == 2)
    m_Frame.Draw(kFrameX, kFrameY, 0xFFFFFFFFu);

  // Linear filtering serves the scaled intro picture; point filtering is set again for whatever is
  // drawn next.
  renderer->SetTextureFilter(kFilterPoint, kFilterPoint);
}
