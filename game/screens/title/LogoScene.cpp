/*
 * Both scenes count frames in the inherited m_Counter and draw the inherited picture; they differ
 * in what lets them leave. IsSceneBusy is tested before anything else, so a press during a
 * transition does nothing. PlayVoice is static and takes the roll, so it runs without a scene.
 */
#include "game/screens/title/LogoScene.h"

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/RandomMT.h"
#include "game/shell/GameMain.h"

namespace {

constexpr int kVoiceGroup = 2;
constexpr int kLogoFrames = 200;
constexpr int kNoticeFrames = 400;

}  // namespace

const CLogoScene::Voice CLogoScene::kVoices[7] = {
    {0, "voice\\lu5_0000.ogg"}, {8, "voice\\ta5_0000.ogg"}, {7, "voice\\py5_0000.ogg"}, {1, "voice\\me5_0000.ogg"},
    {2, "voice\\cu5_0000.ogg"}, {3, "voice\\pa5_0000.ogg"}, {4, "voice\\ma5_0000.ogg"},
};

void CPictureScene::Draw() { m_Picture.Draw(0, 0, kOpaqueWhite); }

void CLogoScene::PlayVoice(CGameMain* game, int roll) {
  const Voice& voice = kVoices[roll];
  CSoundChannels* channels = game->GetSoundChannels();
  // The table's first number picks the character's switch, not the roll: roll 1 looks at switch 8.
  if (game->GetConfig()->m_VoiceOn[voice.switchIndex] != 0) channels->OpenFile(kVoiceGroup, 0, voice.file);
  // Also with the switch off: the channel then holds nothing and stays silent.
  channels->SetVolume(kVoiceGroup, 0, 100);
  channels->SetPan(kVoiceGroup, 0, 0);
  channels->Play(kVoiceGroup, 0, 1, 0, 0);
}

void CLogoScene::Start() {
  m_Picture.LoadFile("obj\\a000_000.bmp", false, false);
  CRandomMT random;
  PlayVoice(m_Game, static_cast<int>(random.NextBelow(7)));
}

void CLogoScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  ++m_Counter;
  // The test is for more than 200, so the scene leaves by itself in its 201st counted frame.
  if (m_Game->IsDecidePressed() || m_Game->IsCancelPressed() || m_Counter > kLogoFrames)
    m_Game->ChangeScene(OuterSceneType::kNotice);
}

void CNoticeScene::Start() { m_Picture.LoadFile("obj\\a000_001.bmp", false, false); }

void CNoticeScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  ++m_Counter;
  CConfigData* config = m_Game->GetConfig();
  if (config->m_NoticeSeen != 0) {
    if (m_Game->IsDecidePressed() || m_Game->IsCancelPressed() || m_Counter > kNoticeFrames)
      m_Game->ChangeScene(OuterSceneType::kPause);
    return;
  }
  // The first run shows it whole.
  if (m_Counter > kNoticeFrames) {
    m_Game->ChangeScene(OuterSceneType::kPause);
    // Set only once the full time has passed, so a first showing that is cut short does not count
    // as seen.
    config->m_NoticeSeen = 1;
  }
}
