/*
 * Plays the music tracks the config marks as heard, driven by control buttons, mode buttons and a
 * track list. On entry the game's own sound channels are faded to zero with their volumes kept,
 * and leaving fades them back. Update refreshes the buttons, acts on them in a fixed order, and
 * finally checks whether the track has ended; the mode then decides between repeating, going on,
 * drawing a track and stopping. Sound goes through a player object that is made on first use.
 */
#include "game/screens/gallery/MusicRoomScene.h"

#include "engine/foundation/RandomMT.h"
#include "game/shell/GameMain.h"

namespace {

// A track's place here is its number everywhere: in the heard flags, the track buttons and the
// title cells. Reordering the paths means reordering those too.
const char* const kTrackPaths[CMusicRoomScene::kTracks] = {
    "bgm\\bgm_001.ogg", "bgm\\bgm_002.ogg", "bgm\\bgm_003.ogg", "bgm\\bgm_004.ogg", "bgm\\bgm_005.ogg",
    "bgm\\bgm_006.ogg", "bgm\\bgm_007.ogg", "bgm\\bgm_008.ogg", "bgm\\bgm_009.ogg", "bgm\\bgm_010.ogg",
    "bgm\\bgm_011.ogg", "bgm\\bgm_012.ogg", "bgm\\bgm_013.ogg", "bgm\\bgm_014.ogg", "bgm\\bgm_015.ogg",
    "bgm\\bgm_016.ogg", "bgm\\bgm_017.ogg", "bgm\\bgm_018.ogg", "bgm\\Pelotrin_Full_Vo Off.ogg",
};

// Indexed by the control constants, so the places must keep their order.
constexpr POINT kControlPlaces[CMusicRoomScene::kControlCount] = {{376, 56}, {432, 56}, {488, 56},
                                                                  {544, 56}, {600, 56}, {720, 88}};
constexpr POINT kModePlaces[CMusicRoomScene::kModeCount] = {{376, 88}, {488, 88}, {600, 88}};

// Passes the room's player calls on to a sound object it holds by reference, which must outlive
// it.
class CGameMusicPlayer : public IMusicRoomPlayer {
 public:
  explicit CGameMusicPlayer(CSoundFade& sound) : m_Sound(sound) {}
  bool Open(const std::string& path) override { return m_Sound.Open(path.c_str()); }
  void SetVolume(int level) override { m_Sound.SetVolumeLevel(level); }
  void SetPan(int pan) override { m_Sound.SetPanLevel(pan); }
  // One pass without looping, so that IsPlaying turns false at the end and CheckTrackEnd can
  // choose what follows.
  void PlayOnce() override { m_Sound.PlayCount(1, 0); }
  void Pause() override { m_Sound.Pause(); }
  void Resume() override { m_Sound.Replay(); }
  void Stop() override { m_Sound.Stop(); }
  void FadeOutStop(int ms) override { m_Sound.FadeOutStop(ms); }
  bool IsPlaying() override { return m_Sound.IsPlaying(); }

 private:
  CSoundFade& m_Sound;
};

// Every draw of the room comes from a generator of its own, seeded from the clock.
int ClockDraw() {
  CRandomMT random;
  return static_cast<int>(random.NextBelow(CMusicRoomScene::kTracks));
}

}  // namespace

std::unique_ptr<IMusicRoomPlayer> MakeMusicRoomPlayer(CGameMain* game) {
  return std::make_unique<CGameMusicPlayer>(game->m_MusicRoomSound);
}

const char* CMusicRoomScene::TrackPath(int track) { return kTrackPaths[track]; }

CMusicRoomScene::~CMusicRoomScene() {
  if (m_BackdropTaken) m_Game->ReleaseMenuBackdrop();
  // Stop reaches for the player, which is made from m_Game, so a room that was never given a game
  // skips it.
  if (m_Game != nullptr) Stop();
}

IMusicRoomPlayer& CMusicRoomScene::_Player() {
  if (m_Player == nullptr) m_Player = MakeMusicRoomPlayer(m_Game);
  return *m_Player;
}

// A draw function set in m_Draw takes the place of the clock-seeded one, which makes random play
// predictable.
int CMusicRoomScene::_Draw() { return m_Draw != nullptr ? m_Draw() : ClockDraw(); }

bool CMusicRoomScene::IsHeard(int track) const {
  // The range is tested first, so a number outside the tracks counts as unheard instead of reading
  // past the flags.
  return track >= 0 && track < kTracks && m_Game->GetConfig()->m_BgmHeard[track] != 0;
}

bool CMusicRoomScene::IsAnyHeard() const {
  for (int t = 0; t < kTracks; ++t)
    if (IsHeard(t)) return true;
  return false;
}

void CMusicRoomScene::Start() {
  m_Game->AcquireMenuBackdrop(true, true);
  m_BackdropTaken = true;
  m_Dim.Create(kHalfBlack);
  m_Heading.LoadFile("obj\\c000_022.bmp", false, false);
  m_HeaderStrip.LoadFile("obj\\c000_023.bmp", false, false);
  m_TabBar.Setup(m_Game, CSystemTabBar::kMusicTab, false);

  m_ControlSheet.LoadFile("obj\\c000_024.bmp", false, false);
  for (int j = 0; j < kControlCount; ++j) {
    CFlashImageButton& button = m_Controls[static_cast<size_t>(j)];
    button.Create(&m_ControlSheet, 6, 5, j, 0, j, 1, j, 2, j, 3, j, 4);
    button.SetPosition(kControlPlaces[j].x, kControlPlaces[j].y);
    // Pause alone among the controls may be turned off again, as Update acts on both its turning
    // on and its turning off.
    button.SetCanTurnOff(j == kPause);
    button.SetMomentary(j == kPrevious || j == kNext || j == kBack);
  }
  m_ModeSheet.LoadFile("obj\\c000_025.bmp", false, false);
  for (int j = 0; j < kModeCount; ++j) {
    CFlashImageButton& button = m_ModeButtons[static_cast<size_t>(j)];
    button.Create(&m_ModeSheet, 3, 5, j, 0, j, 1, j, 2, j, 3, j, 4);
    button.SetPosition(kModePlaces[j].x, kModePlaces[j].y);
    // Turning the active mode off leaves no mode at all, and then a finished track simply stops.
    button.SetCanTurnOff(true);
  }
  m_TitleSheet.LoadFile("obj\\c013_000.bmp", false, false);
  m_Titles.Init(&m_TitleSheet, kTracks, 1);

  m_TrackSheet.LoadFile("obj\\c012_000.bmp", false, false);
  for (int t = 0; t < kTracks; ++t) {
    CImageButton& button = m_TrackButtons[static_cast<size_t>(t)];
    button.Create(&m_TrackSheet, kTracks, 5, t, 0, t, 1, t, 2, t, 3, t, 4);
    // Placed by track number, so track 3 is at 208 whether or not the tracks above it were heard
    // and kept their buttons.
    button.SetPosition(32, 160 + 16 * t);
    button.SetCanTurnOff(false);
    if (!IsHeard(t)) button.Release();
  }
  // Needs the buttons created above, and must come before the disabling below, because it sets the
  // states of Play, Pause and Stop itself.
  Stop();
  if (!IsAnyHeard()) {
    for (int j = kPlay; j <= kNext; ++j) m_Controls[static_cast<size_t>(j)].Disable();
    for (CFlashImageButton& button : m_ModeButtons) button.Disable();
  }
  MuteGameSounds();
}

// Each volume is read before its fade to zero starts, and RestoreGameSounds finds it under the
// same index, group times kChannels plus channel. Without sound channels m_Muted stays false, so
// nothing is restored later either.
void CMusicRoomScene::MuteGameSounds() {
  CSoundChannels* channels = m_Game->GetSoundChannels();
  if (channels == nullptr) return;
  for (int g = 0; g < kGroups; ++g)
    for (int c = 0; c < kChannels; ++c) {
      m_Volumes[static_cast<size_t>(g * kChannels + c)] = channels->GetVolume(g, c);
      channels->SetVolumeFade(g, c, 0, kFadeMs);
    }
  m_Muted = true;
}

void CMusicRoomScene::RestoreGameSounds() {
  CSoundChannels* channels = m_Game->GetSoundChannels();
  // Once: a second fade back would not change the volumes but would restart the fades.
  if (channels == nullptr || !m_Muted) return;
  for (int g = 0; g < kGroups; ++g)
    for (int c = 0; c < kChannels; ++c)
      channels->SetVolumeFade(g, c, m_Volumes[static_cast<size_t>(g * kChannels + c)], kFadeMs);
  m_Muted = false;
}

// Brings the room to its idle state: Stop lit, Pause disabled, no track lit. Start, the
// destructor, the stop button and a track ending without a mode all come through here.
void CMusicRoomScene::Stop() {
  m_Controls[kPlay].TurnOff();
  m_Controls[kPause].Disable();
  m_Controls[kStop].TurnOn();
  m_Playing = m_Paused = false;
  _Player().Stop();
  for (CImageButton& button : m_TrackButtons) button.TurnOff();
  m_Current = 0;
}

void CMusicRoomScene::StepToNextHeard() {
  // The loop below ends only on a heard track, so with none it would run forever. With one heard
  // track it comes back round to that same track.
  if (!IsAnyHeard()) return;
  do m_Current = (m_Current + 1) % kTracks;
  while (!IsHeard(m_Current));
}

void CMusicRoomScene::StepToPreviousHeard() {
  if (!IsAnyHeard()) return;
  // Adding kTracks - 1 steps back by one without going negative: from 0 it gives the last track.
  do m_Current = (m_Current + kTracks - 1) % kTracks;
  while (!IsHeard(m_Current));
}

void CMusicRoomScene::PlayTrack(int track) {
  if (!IsAnyHeard()) return;
  // Brings any number into range, since % keeps the sign in C++: -1 becomes the last track and
  // kTracks becomes 0.
  m_Current = (track % kTracks + kTracks) % kTracks;
  // An unheard track gives way to the next heard one, so asking for track 0 starts the first heard
  // track.
  if (!IsHeard(m_Current)) StepToNextHeard();
  m_Paused = false;
  m_Playing = true;
  IMusicRoomPlayer& player = _Player();
  player.Open(kTrackPaths[m_Current]);
  // The config's volume is scaled by ten for the player: 7 becomes 70.
  player.SetVolume(m_Game->GetConfig()->m_BgmVolume * 10);
  player.SetPan(0);
  player.PlayOnce();
  m_Controls[kPlay].TurnOn();
  m_Controls[kPause].TurnOff();
  m_Controls[kStop].TurnOff();
  for (int t = 0; t < kTracks; ++t)
    if (t == m_Current)
      m_TrackButtons[static_cast<size_t>(t)].TurnOn();
    else
      m_TrackButtons[static_cast<size_t>(t)].TurnOff();
}

void CMusicRoomScene::PlayNext() {
  // One plain step is enough, as PlayTrack itself moves on from an unheard track.
  m_Current = (m_Current + 1) % kTracks;
  PlayTrack(m_Current);
}

void CMusicRoomScene::CheckTrackEnd() {
  // A paused track is not at its end, whatever the player says of it.
  if (!m_Playing || m_Paused || _Player().IsPlaying()) return;
  if (m_Modes[kRepeatOne]) {
    PlayTrack(m_Current);
  } else if (m_Modes[kPlayAll]) {
    PlayNext();
  } else if (m_Modes[kRandom]) {
    // Steps over heard tracks only: with 2, 5 and 7 heard, track 2 current and a draw of 4, it
    // passes 5, 7 and 2 and ends on 5. A draw of 0 plays the same track again.
    for (int n = _Draw(); n > 0; --n) StepToNextHeard();
    PlayTrack(m_Current);
  } else {
    Stop();
  }
}

void CMusicRoomScene::_Leave() {
  // The game's sounds start to come back while the room's track is still fading out.
  RestoreGameSounds();
  m_Game->PopScene(kFade15);
  _Player().FadeOutStop(kLeaveFadeMs);
}

void CMusicRoomScene::Update() {
  m_Game->UpdateMenuBackdrop();
  for (int j : {kPrevious, kNext}) {
    CFlashImageButton& button = m_Controls[static_cast<size_t>(j)];
    // TurnOff is called just for a button that is still disabled, so during play a press on it is
    // not wiped before it is read below.
    if (m_Playing && button.IsDisabled())
      button.TurnOff();
    else if (!m_Playing)
      button.Disable();
  }
  int x = -1, y = -1;
  m_Game->GetPointer(&x, &y);
  const bool decide = m_Game->IsDecidePressed();
  const bool busy = m_Game->IsSceneBusy();
  m_TabBar.Update(busy ? -1 : x, busy ? -1 : y, !busy && decide);
  for (CFlashImageButton& button : m_Controls) {
    button.Update(x, y, decide);
    button.Tick();
  }
  for (CFlashImageButton& button : m_ModeButtons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  for (CImageButton& button : m_TrackButtons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  // The buttons above are still updated and ticked while the scene is busy, but nothing they
  // report is acted on.
  if (busy) return;

  if (m_TabBar.Act()) {
    RestoreGameSounds();
    _Player().FadeOutStop(kLeaveFadeMs);
    return;
  }
  if (m_Game->IsCancelPressed()) {
    RestoreGameSounds();
    m_Game->PopScene(kFade15);
    m_Game->PlayCancelSe();
    _Player().FadeOutStop(kLeaveFadeMs);
    return;
  }

  if (m_Controls[kPlay].IsTurnedOn()) {
    // A random start may draw an unheard track, which PlayTrack replaces with the next heard one.
    if (m_Modes[kRandom])
      PlayTrack(_Draw());
    else
      PlayTrack(0);
  }
  CFlashImageButton& pause = m_Controls[kPause];
  // Either change of the button counts as a press, and m_Paused decides whether it resumes or
  // pauses. With nothing playing the button is put back to off.
  if (pause.IsTurnedOn() || pause.IsTurnedOff()) {
    if (m_Paused) {
      _Player().Resume();
      m_Paused = false;
    } else if (m_Playing) {
      m_Paused = true;
      _Player().Pause();
    } else {
      pause.TurnOff();
    }
  }
  if (m_Controls[kStop].IsTurnedOn()) Stop();
  if (m_Controls[kPrevious].IsTurnedOn() || m_Controls[kNext].IsTurnedOn()) {
    // Next wins if both buttons report a press.
    const bool forward = m_Controls[kNext].IsTurnedOn();
    // Random mode moves a drawn number of heard tracks in the chosen direction; a draw of 0
    // restarts the current one.
    const int steps = m_Modes[kRandom] ? _Draw() : 1;
    for (int n = 0; n < steps; ++n) forward ? StepToNextHeard() : StepToPreviousHeard();
    PlayTrack(m_Current);
  }
  if (m_Controls[kBack].IsTurnedOn()) {
    _Leave();
    return;
  }
  _UpdateModes();
  for (int t = 0; t < kTracks; ++t)
    if (m_TrackButtons[static_cast<size_t>(t)].IsTurnedOn()) PlayTrack(t);
  // Comes last, so a mode or track chosen in this update already counts when the end is checked.
  CheckTrackEnd();
}

void CMusicRoomScene::_UpdateModes() {
  for (int j = 0; j < kModeCount; ++j) {
    CFlashImageButton& button = m_ModeButtons[static_cast<size_t>(j)];
    if (button.IsTurnedOn()) {
      // Clearing all the flags before setting one keeps at most one mode active, which
      // CheckTrackEnd's order of tests relies on.
      m_Modes.fill(false);
      m_Modes[static_cast<size_t>(j)] = true;
      for (int other = 0; other < kModeCount; ++other)
        if (other != j) m_ModeButtons[static_cast<size_t>(other)].TurnOff();
    } else if (button.IsTurnedOff()) {
      m_Modes[static_cast<size_t>(j)] = false;
    }
  }
}

void CMusicRoomScene::Draw() {
  m_Game->DrawMenuBackdrop();
  m_Dim.Draw();
  if (m_Heading.IsCreated()) m_Heading.Draw(0, 0, 0xFFFFFFFFu);
  if (m_HeaderStrip.IsCreated()) m_HeaderStrip.Draw(280, 0, 0xFFFFFFFFu);
  m_TabBar.Draw();
  for (CFlashImageButton& button : m_Controls) button.Draw(0xFFFFFFFFu);
  for (CFlashImageButton& button : m_ModeButtons) button.Draw(0xFFFFFFFFu);
  for (CImageButton& button : m_TrackButtons) button.Draw(0xFFFFFFFFu);
  // The title stays up during a pause, because pausing leaves m_Playing true.
  if (m_Playing) m_Titles.DrawCell(m_Current, 0, 400, 24, 0xFFFFFFFFu);
}

void CMusicRoomScene::Restore() {
  // Same colour as in Start, so the two must be changed together.
  m_Dim.Create(kHalfBlack);
  m_TabBar.Restore();
  for (CFlashImageButton& button : m_Controls) button.Restore();
  for (CFlashImageButton& button : m_ModeButtons) button.Restore();
  for (CImageButton& button : m_TrackButtons) button.Restore();
}
