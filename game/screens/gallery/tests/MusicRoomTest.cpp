// The music room: which tracks and controls it offers by the heard flags, the three play modes
// and the end of a track (a pause is not one), and the game's 90 channels faded out while it is
// open and back to their volumes when it is left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "game/screens/gallery/GalleryScreens.h"
#include "game/screens/gallery/MusicRoomScene.h"
#include "game/screens/gallery/tests/GalleryFolder.h"
#include "game/screens/system/SystemScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"

namespace {

// A player whose end of track the test decides; while paused it may or may not call itself
// playing.
struct PlayerState {
  std::vector<std::string> opened;
  bool playing = false;
  bool paused = false;
  bool playingWhilePaused = false;
};

class FakePlayer : public IMusicRoomPlayer {
 public:
  // The test keeps ownership of the state, because the player itself is handed to the room; the
  // state must therefore outlive the room that uses it.
  explicit FakePlayer(PlayerState* state) : m_State(state) {}
  bool Open(const std::string& path) override {
    // Each open is recorded in order, so the list shows both which files were asked for and how
    // often a track was started.
    m_State->opened.push_back(path);
    return true;
  }
  void SetVolume(int) override {}
  void SetPan(int) override {}
  void PlayOnce() override {
    m_State->playing = true;
    m_State->paused = false;
  }
  void Pause() override { m_State->paused = true; }
  void Resume() override { m_State->paused = false; }
  void Stop() override { m_State->playing = m_State->paused = false; }
  // The fade time is ignored and the stop happens at once, so no test has to step frames through a
  // fade.
  void FadeOutStop(int) override { Stop(); }
  // With both flags set the answer is playingWhilePaused, so one fake can stand for a player that
  // reports a paused track as playing and for one that does not.
  bool IsPlaying() override { return m_State->playing && (!m_State->paused || m_State->playingWhilePaused); }

 private:
  PlayerState* m_State;
};

// The rows go in before a test makes its game, so that the scene types it asks for are in the
// table. The pause test calls this twice, so the same rows can be added repeatedly in one process.
void Register() {
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(GalleryScreenRows());
}

// Gives a point inside the button, not its corner: button 0 at (376, 56) is clicked at (404, 70).
// The index must lie within the six places.
POINT ControlPoint(int button) {
  static const POINT kPlaces[] = {{376, 56}, {432, 56}, {488, 56}, {544, 56}, {600, 56}, {720, 88}};
  return {kPlaces[button].x + 28, kPlaces[button].y + 14};
}

// The mode buttons stand 112 pixels apart, so mode 1 is clicked at x = 376 + 112 + 52 = 540, y =
// 102.
POINT ModePoint(int mode) { return {376 + 112 * mode + 52, 88 + 14}; }

void ClickControl(CGameMain& game, int button) {
  const POINT at = ControlPoint(button);
  gametest::Click(game, at.x, at.y);
  for (int i = 0; i < 6; ++i) gametest::Frame(game);  // the momentary buttons let go
}

void ClickMode(CGameMain& game, int mode) {
  const POINT at = ModePoint(mode);
  gametest::Click(game, at.x, at.y);
  gametest::Frame(game);
}

// The room entered in the real program with the heard tracks and the fake player.
CMusicRoomScene* EnterRoom(CGameMain& game, std::initializer_list<int> heard, PlayerState* state) {
  // The flags are set before the scene change, so they are in place whenever the room reads them.
  for (int t : heard) game.GetConfig()->m_BgmHeard[t] = 1;
  game.ChangeScene(OuterSceneType::kMusicRoom, kNoTransition);
  if (!gametest::FramesUntil(game, OuterSceneType::kMusicRoom)) return nullptr;
  auto* room = gametest::CurrentScene<CMusicRoomScene>(game);
  // The fake can only be put in once the room exists, so a test must not start a track before this
  // returns.
  if (room != nullptr) room->SetPlayer(std::make_unique<FakePlayer>(state));
  return room;
}

TEST(MusicRoom, NothingHeardOffersNoTracksAndOnlyTheTabsAndBack) {
  GalleryFolder dir;
  Register();
  CHeadlessGame host;
  host.Game().ChangeScene(OuterSceneType::kMusicRoom, kNoTransition);
  host.Step(2);
  auto* room = gametest::CurrentScene<CMusicRoomScene>(host.Game());
  ASSERT_NE(room, nullptr);
  // A track that is not offered has no button at all, while the play controls and modes exist but
  // are disabled.
  for (int t = 0; t < CMusicRoomScene::kTracks; ++t) EXPECT_FALSE(room->GetTrackButton(t).IsCreated()) << t;
  for (int j = CMusicRoomScene::kPlay; j <= CMusicRoomScene::kNext; ++j)
    EXPECT_TRUE(room->GetControl(j).IsDisabled()) << j;
  for (int m = 0; m < CMusicRoomScene::kModeCount; ++m) EXPECT_TRUE(room->GetModeButton(m).IsDisabled()) << m;
  EXPECT_FALSE(room->GetControl(CMusicRoomScene::kBack).IsDisabled());
  EXPECT_FALSE(room->GetTabBar().GetTab(CSystemTabBar::kLoadTab).IsDisabled());
  // Calling the method directly goes round the disabled controls and shows that the room itself
  // refuses an unheard track.
  room->PlayTrack(3);
  EXPECT_FALSE(room->IsPlaying()) << "nothing to play";
}

TEST(MusicRoom, ATrackStartedInTheGameUnderAnyNameCountsAsHeard) {
  GalleryFolder dir;
  Register();
  CHeadlessGame host;
  // One name has a folder, a forward slash and no extension, the other is bare. They must lead to
  // tracks 18 and 6; bgm_007 is index 6 because tracks count from 0.
  host.Game().MarkBgmHeard("BGM/Pelotrin_Full_Vo Off");
  host.Game().MarkBgmHeard("bgm_007");
  host.Game().ChangeScene(OuterSceneType::kMusicRoom, kNoTransition);
  host.Step(2);
  auto* room = gametest::CurrentScene<CMusicRoomScene>(host.Game());
  ASSERT_NE(room, nullptr);
  std::vector<int> offered;
  for (int t = 0; t < CMusicRoomScene::kTracks; ++t)
    if (room->GetTrackButton(t).IsCreated()) offered.push_back(t);
  EXPECT_EQ(offered, (std::vector<int>{6, 18}));
}

TEST(MusicRoom, WithOnlyTheLastTrackHeardEveryControlPlaysIt) {
  GalleryFolder dir;
  Register();
  PlayerState state;
  std::vector<int> played;
  // These start as the opposite of what is expected below: ASSERT_NE inside the lambda leaves only
  // the lambda, and the expectations after it must then fail too.
  bool pauseDisabledStopped = false, pauseDisabledPlaying = true;
  gametest::RunWithGame([&](CGameMain& game) {
    CMusicRoomScene* room = EnterRoom(game, {18}, &state);
    ASSERT_NE(room, nullptr);
    pauseDisabledStopped = room->GetControl(CMusicRoomScene::kPause).IsDisabled();
    // With one heard track, previous and next have nowhere else to go, so each click must land on
    // 18 and open its file again, giving three opens.
    for (int button : {CMusicRoomScene::kPlay, CMusicRoomScene::kPrevious, CMusicRoomScene::kNext}) {
      ClickControl(game, button);
      // The -1 marks a room that is silent after the click, which can't be mistaken for a track
      // number.
      played.push_back(room->IsPlaying() ? room->GetCurrentTrack() : -1);
    }
    pauseDisabledPlaying = room->GetControl(CMusicRoomScene::kPause).IsDisabled();
    // The heard flags were forced into the game's settings, so automatic saving is turned off
    // before the run ends.
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_TRUE(pauseDisabledStopped);
  EXPECT_FALSE(pauseDisabledPlaying);
  EXPECT_EQ(played, (std::vector<int>{18, 18, 18}));
  EXPECT_EQ(state.opened, (std::vector<std::string>(3, "bgm\\Pelotrin_Full_Vo Off.ogg")));
}

TEST(MusicRoom, PlayModesDecideWhatFollowsATracksEnd) {
  GalleryFolder dir;
  Register();
  PlayerState state;
  std::vector<int> after;
  bool modeOffStillPlaying = false, stoppedAtEnd = false;
  gametest::RunWithGame([&](CGameMain& game) {
    CMusicRoomScene* room = EnterRoom(game, {0, 4, 9}, &state);
    ASSERT_NE(room, nullptr);
    ClickControl(game, CMusicRoomScene::kPlay);
    ClickMode(game, CMusicRoomScene::kPlayAll);
    // Play starts track 0, the first heard one. The three ends then lead to 4, 9 and back to 0:
    // unheard tracks are skipped and the list wraps.
    for (int i = 0; i < 3; ++i) {
      state.playing = false;  // the track ends
      gametest::Frame(game);
      after.push_back(room->GetCurrentTrack());
    }
    // Play-all would go from 0 to 4 at the next end, so staying on 0 shows that repeat-one has
    // taken over.
    ClickMode(game, CMusicRoomScene::kRepeatOne);
    state.playing = false;
    gametest::Frame(game);
    after.push_back(room->GetCurrentTrack());
    // Turning the active mode off lets the track play on, and its end stops the room.
    ClickMode(game, CMusicRoomScene::kRepeatOne);
    modeOffStillPlaying = room->IsPlaying() && !room->IsModeOn(CMusicRoomScene::kRepeatOne);
    state.playing = false;
    gametest::Frame(game);
    stoppedAtEnd = !room->IsPlaying() && room->GetControl(CMusicRoomScene::kStop).IsOn();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(after, (std::vector<int>{4, 9, 0, 0}));
  EXPECT_TRUE(modeOffStillPlaying);
  EXPECT_TRUE(stoppedAtEnd);
  // The five opens are one from the play button, three from play-all and one from repeat-one,
  // which opens its file again.
  EXPECT_EQ(state.opened.size(), 5u) << "nothing started after the stop";
}

TEST(MusicRoom, APauseIsNotATracksEnd) {
  for (bool playingWhilePaused : {false, true}) {
    GalleryFolder dir;
    Register();
    PlayerState state;
    state.playingWhilePaused = playingWhilePaused;
    bool pausedStillPlaying = false, resumed = false;
    size_t opened = 0;
    gametest::RunWithGame([&](CGameMain& game) {
      CMusicRoomScene* room = EnterRoom(game, {0, 1}, &state);
      ASSERT_NE(room, nullptr);
      ClickControl(game, CMusicRoomScene::kPlay);
      ClickMode(game, CMusicRoomScene::kPlayAll);
      ClickControl(game, CMusicRoomScene::kPause);
      // Play-all is on, so a pause taken for an end would move the room to track 1 and make a
      // second open within these frames.
      for (int i = 0; i < 10; ++i) gametest::Frame(game);
      pausedStillPlaying = room->IsPlaying() && room->IsPaused() && room->GetCurrentTrack() == 0;
      opened = state.opened.size();
      ClickControl(game, CMusicRoomScene::kPause);
      // Both sides are checked, since the room's own flag could clear while the player stayed
      // paused.
      resumed = !room->IsPaused() && !state.paused;
      game.GetConfig()->SetAutoSave(false);
    });
    EXPECT_TRUE(pausedStillPlaying) << playingWhilePaused;
    EXPECT_EQ(opened, 1u) << "the paused track was neither followed nor stopped";
    EXPECT_TRUE(resumed) << playingWhilePaused;
  }
}

TEST(MusicRoom, TheGamesChannelsFadeOutAndComeBackOnLeaving) {
  GalleryFolder dir;
  Register();
  CHeadlessGame host;
  CSoundChannels& channels = *host.Game().GetSoundChannels();
  // The first channel, one in the middle and the last of the 3 x 30 are used, with different
  // volumes, so restoring one common value would not pass.
  const struct {
    int group, channel, volume;
    const char* file;
  } playing[] = {{0, 0, 80, "bgm\\bgm_003.ogg"}, {1, 7, 35, "bgm\\bgm_004.ogg"}, {2, 29, 100, "bgm\\bgm_005.ogg"}};
  for (const auto& p : playing) {
    channels.OpenFile(p.group, p.channel, p.file);
    channels.SetVolume(p.group, p.channel, p.volume);
    channels.Play(p.group, p.channel, 0, 0, 0);
  }
  ASSERT_EQ(channels.GetVolume(1, 7), 35);
  // The snapshot covers the idle channels too, so leaving the room must not disturb those either.
  std::vector<int> before;
  for (int g = 0; g < 3; ++g)
    for (int c = 0; c < 30; ++c) before.push_back(channels.GetVolume(g, c));
  host.Game().AddMainScreenUser();
  host.Game().ChangeScene(OuterSceneType::kSave, kNoTransition);
  host.Step(2);
  // The room is pushed over the save screen, so leaving it has a screen to come back to.
  host.Game().PushScene(OuterSceneType::kMusicRoom, kNoTransition);
  host.Step(2);
  ASSERT_NE(gametest::CurrentScene<CMusicRoomScene>(host.Game()), nullptr);
  EXPECT_EQ(channels.GetVolume(0, 0), 0);
  EXPECT_EQ(channels.GetVolume(1, 7), 0);
  EXPECT_EQ(channels.GetVolume(2, 29), 0);
  // 0x1B is the Escape key; the 40 frames after it leave time for the return and for the volumes
  // to come back.
  host.Press(0x1B);
  host.Step(40);
  EXPECT_EQ(host.CurrentScene(), ToSceneId(OuterSceneType::kSave));
  std::vector<int> after;
  for (int g = 0; g < 3; ++g)
    for (int c = 0; c < 30; ++c) after.push_back(channels.GetVolume(g, c));
  EXPECT_EQ(after, before);
}

}  // namespace
