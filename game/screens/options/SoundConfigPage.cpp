/*
 * Edits three volumes from 0 to 100 and plays a test sound for each. A drag on a bar or a click on
 * an arrow writes the live setting, and Refresh then updates the arrows and applies it. Music and
 * effect tests run on a channel of their own, while the voice test borrows the game's voice
 * playlist, which Update has to step every frame. The destructor ends the tests, so they do not
 * outlive the page.
 */
#include "game/screens/options/SoundConfigPage.h"

#include <algorithm>
#include <string>

#include "engine/sound/SoundChannels.h"
#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"

namespace {

constexpr int kSoundBarLeft = 245;
constexpr int kMusicGroup = 0;
constexpr int kEffectGroup = 1;

// One row per volume: music, effects, voice.
struct VolumeRow {
  // Screen positions of the test button, the down arrow, the up arrow and the bar's background.
  // The fill has its own top, and its left edge is kSoundBarLeft for every row.
  POINT test, left, right, back;
  int fillTop;
  int32_t CConfigData::*field;
};
const VolumeRow kVolumes[CSoundConfigPage::kTests] = {
    {{536, 157}, {207, 168}, {498, 168}, {232, 152}, 172, &CConfigData::m_BgmVolume},
    {{536, 205}, {207, 217}, {498, 217}, {232, 200}, 220, &CConfigData::m_SeVolume},
    {{536, 253}, {207, 263}, {498, 263}, {232, 248}, 268, &CConfigData::m_VoiceVolume},
};

const std::string kTestVoices[7] = {"voice\\lu5_0000.ogg", "voice\\ta5_0000.ogg", "voice\\py5_0000.ogg",
                                    "voice\\me5_0000.ogg", "voice\\cu5_0000.ogg", "voice\\pa5_0000.ogg",
                                    "voice\\ma5_0000.ogg"};

}  // namespace

CSoundConfigPage::~CSoundConfigPage() {
  // A page that was created but not started has opened no sound, so it must not stop the channels
  // or the playlist.
  if (!m_Started) return;
  CSoundChannels* channels = _Game()->GetSoundChannels();
  for (int group : {kMusicGroup, kEffectGroup}) {
    channels->Stop(group, kTestChannel, 0);
    channels->Close(group, kTestChannel);
  }
  _Game()->m_VoicePlaylist.Stop();
  _Game()->m_VoicePlaylist.Close();
}

void CSoundConfigPage::Start() {
  m_Started = true;
  CSoundChannels* channels = _Game()->GetSoundChannels();
  m_MusicWasPlaying = false;
  // Has to run before a test can start, as the scan covers channels 0 to 29 and so includes the
  // test channel.
  for (int channel = 0; channel < 30; ++channel)
    if (channels->IsPlaying(kMusicGroup, channel)) m_MusicWasPlaying = true;

  m_Panel.LoadFile("obj\\c000_030.bmp", false, false);
  for (int k = 0; k < kTests; ++k) {
    CConfigButton& button = m_TestButtons[static_cast<size_t>(k)];
    SetUpPageButton(button, _PageSheet(), 8, -1, kVolumes[k].test.x, kVolumes[k].test.y);
    // A click on a running test stops it.
    button.SetCanTurnOff(true);
  }
  if (m_MusicWasPlaying) {
    // The music already playing is the test: shown on, and inert.
    CConfigButton& music = m_TestButtons[kMusicTest];
    music.SetMomentary(false);
    music.SetCanTurnOn(false);
    music.SetCanTurnOff(false);
    music.TurnOn();
  }
  m_BarBack.LoadFile("obj\\c000_035.bmp", false, false);
  m_BarFill.LoadFile("obj\\c000_036.bmp", false, false);
  m_ArrowSheet.LoadFile("obj\\c000_037.bmp", false, false);
  for (int k = 0; k < kTests; ++k) {
    // Arrow 2k lowers volume k and arrow 2k + 1 raises it; Refresh and Update count on this
    // numbering.
    SetUpArrow(m_Arrows[static_cast<size_t>(2 * k)], &m_ArrowSheet, 0, kVolumes[k].left.x, kVolumes[k].left.y);
    SetUpArrow(m_Arrows[static_cast<size_t>(2 * k + 1)], &m_ArrowSheet, 1, kVolumes[k].right.x, kVolumes[k].right.y);
  }
  Refresh();
  SlideIn();
}

// Called after every change of a volume. It puts the arrows in line with the values and then
// applies the settings.
void CSoundConfigPage::Refresh() {
  const CConfigData& config = _Config();
  for (int k = 0; k < kTests; ++k) {
    CConfigButton& down = m_Arrows[static_cast<size_t>(2 * k)];
    CConfigButton& up = m_Arrows[static_cast<size_t>(2 * k + 1)];
    // Disabled arrows are brought back first and the ends tested afterwards. Without this, a down
    // arrow disabled at 0 would stay dead after the volume had been raised again.
    for (CConfigButton* arrow : {&down, &up})
      if (arrow->IsDisabled()) arrow->TurnOff();
    const int value = config.*kVolumes[k].field;
    if (value == 0) down.Disable();
    if (value == 100) up.Disable();
  }
  _Game()->ApplyConfig();
}

void CSoundConfigPage::TestBgm() {
  CSoundChannels* channels = _Game()->GetSoundChannels();
  channels->OpenFile(kMusicGroup, kTestChannel, "bgm\\BGM_002.ogg");
  channels->SetPan(kMusicGroup, kTestChannel, 0);
  // The test channel's own level is a fixed 100, not the setting being edited.
  channels->SetVolume(kMusicGroup, kTestChannel, 100);
  channels->Play(kMusicGroup, kTestChannel, 0, 0, 0);
}

void CSoundConfigPage::TestSe() {
  CSoundChannels* channels = _Game()->GetSoundChannels();
  channels->OpenFile(kEffectGroup, kTestChannel, "se\\se_264.ogg");
  channels->SetPan(kEffectGroup, kTestChannel, 0);
  channels->SetVolume(kEffectGroup, kTestChannel, 100);
  channels->Play(kEffectGroup, kTestChannel, 0, 0, 0);
}

void CSoundConfigPage::TestVoice() {
  CSoundPlaylistFade& voices = _Game()->m_VoicePlaylist;
  voices.OpenList(7, kTestVoices, true);
  // The setting runs from 0 to 100 and is scaled by ten for the playlist, so 75 becomes 750.
  voices.SetVolumeLevel(_Config().m_VoiceVolume * 10);
  voices.SetPanLevel(0);
  voices.Play(true, 0);
}

// The voice test lives in the playlist, the other two on the test channel of their group, so they
// are ended in different ways.
void CSoundConfigPage::_StopTest(int k) {
  if (k == kVoiceTest) {
    _Game()->m_VoicePlaylist.Stop();
    _Game()->m_VoicePlaylist.Close();
    return;
  }
  const int group = k == kMusicTest ? kMusicGroup : kEffectGroup;
  CSoundChannels* channels = _Game()->GetSoundChannels();
  channels->Stop(group, kTestChannel, 0);
  channels->Close(group, kTestChannel);
}

void CSoundConfigPage::Update() {
  // Stepped before the check for the shown state, so a voice test keeps running while the page
  // slides out.
  _Game()->m_VoicePlaylist.Update();
  int x = -1, y = -1;
  bool decide = false;
  _GetInput(&x, &y, &decide);
  for (CConfigButton& button : m_TestButtons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  for (CConfigButton& arrow : m_Arrows) {
    arrow.Update(x, y, decide);
    arrow.Tick();
  }
  _StepSlide();
  // During a slide the buttons still get their update and tick, but nothing below may change a
  // setting or start a test.
  if (m_State != kShown) return;

  CConfigData& config = _Config();
  // Tests the held button and not a click, so the value follows the pointer for as long as it is
  // dragged along the bar.
  if (_IsLeftHeld()) {
    for (const VolumeRow& row : kVolumes) {
      if (!IsOnBar(m_BarFill, kSoundBarLeft, row.fillTop, x, y)) continue;
      config.*row.field = BarValueAt(x, kSoundBarLeft, m_BarFill.GetSize().first);
      Refresh();
    }
  }
  for (int k = 0; k < kTests; ++k) {
    CConfigButton& button = m_TestButtons[static_cast<size_t>(k)];
    if (button.IsEntered()) _Game()->PlaySelectSe();
    // Turning on starts the test and turning off stops it, with the decide and cancel sounds to
    // match.
    if (button.IsTurnedOn()) {
      _Game()->PlayDecideSe();
      if (k == kMusicTest) TestBgm();
      if (k == kEffectTest) TestSe();
      if (k == kVoiceTest) TestVoice();
    } else if (button.IsTurnedOff()) {
      _Game()->PlayCancelSe();
      _StopTest(k);
    }
  }
  for (int k = 0; k < kArrows; ++k) {
    CConfigButton& arrow = m_Arrows[static_cast<size_t>(k)];
    if (arrow.IsEntered()) _Game()->PlaySelectSe();
    if (!arrow.IsTurnedOn()) continue;
    _Game()->PlayDecideSe();
    int32_t& value = config.*kVolumes[k / 2].field;
    // k / 2 picks the volume and k % 2 the direction. Arrow 3 raises the effect volume by 5, and
    // the clamp turns 98 + 5 into 100.
    value = std::clamp(value + (k % 2 == 0 ? -5 : 5), 0, 100);
    Refresh();
  }
}

void CSoundConfigPage::Draw() {
  if (m_State == kGone) return;
  const CPagePainter paint = _Painter();
  paint.Image(m_Panel, 0, 88);
  for (CConfigButton& button : m_TestButtons) paint.Button(button);
  for (const VolumeRow& row : kVolumes) paint.Image(m_BarBack, row.back.x, row.back.y);
  const CConfigData& config = _Config();
  // The fill is drawn from the live setting, so a drag shows in the same frame. It comes after the
  // backgrounds, which would otherwise cover it.
  for (const VolumeRow& row : kVolumes) paint.Fill(m_BarFill, kSoundBarLeft, row.fillTop, config.*row.field);
  for (CConfigButton& arrow : m_Arrows) paint.Button(arrow);
}

void CSoundConfigPage::Restore() {
  for (CConfigButton& button : m_TestButtons) button.Restore();
  for (CConfigButton& arrow : m_Arrows) arrow.Restore();
}
