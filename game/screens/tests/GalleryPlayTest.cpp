// The galleries and the music room in the real program's frame on the whole sample data, with
// its progress: each is opened from the title menu, a picture is viewed, two tracks are played,
// and the game's sound channels are as they were once the music room is left.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundChannels.h"
#include "game/screens/OuterScreens.h"
#include "game/screens/gallery/CgGalleryScene.h"
#include "game/screens/gallery/CgViewScene.h"
#include "game/screens/gallery/MusicRoomScene.h"
#include "game/screens/gallery/ReplayGalleryScene.h"
#include "game/screens/title/TitleMenuScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGallery.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using gametest::Click;
using gametest::Frame;
using gametest::FramesUntil;
using gametest::Tap;

// Drives one run of the program through the picture gallery, the replay gallery and the music
// room, coming back to the title menu after each. Input goes in as clicks and key taps, and frames
// are run until the wanted scene is current. What the scenes report is collected in vectors and
// compared after the run. The channel volumes are recorded before, during and after the music
// room, so the game's own sounds must be set up first.
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;

// Reaching the title scene is not enough, because it may still be getting ready or the game may be
// busy changing scenes. Up to 100 more frames are allowed for both to settle, so that the next
// click is not sent too early. The menu is looked up again on each pass, not kept across frames.
bool BackAtTheMenu(CGameMain& game) {
  if (!FramesUntil(game, OuterSceneType::kTitleMenu)) return false;
  for (int i = 0; i < 100; ++i) {
    CTitleMenuScene* menu = gametest::CurrentScene<CTitleMenuScene>(game);
    if (menu != nullptr && menu->IsReady() && !game.IsSceneBusy()) return true;
    Frame(game);
  }
  return false;
}

// Flattens the table group by group, so channel c of group g is at g * kChannels + c.
std::vector<int> Volumes(CSoundChannels& channels) {
  std::vector<int> volumes;
  for (int g = 0; g < CSoundChannels::kGroups; ++g)
    for (int c = 0; c < CSoundChannels::kChannels; ++c) volumes.push_back(channels.GetVolume(g, c));
  return volumes;
}

TEST(GalleryPlay, EachGalleryOpensFromTheTitleMenuWithTheSampleProgress) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteSampleGame(dir.Path()));
  // A second writer on the same folder adds the gallery progress to the finished sample game,
  // before the program starts.
  sampledata::SampleDataWriter progress(dir.Path());
  sampledata::AddGalleryProgress(progress);
  ASSERT_TRUE(progress.Write());
  RegisterOuterScreens();
  std::vector<int> shownRows, replaySeen, played, before, during, after;
  int cgCells = 0;
  gametest::RunWithGame([&](CGameMain& game) {
    // The game's sounds the music room must give back.
    CSoundChannels& channels = *game.GetSoundChannels();
    // Two channels in different groups get different volumes, 70 and 45, so a mix-up or a common
    // default would show in the comparison.
    channels.OpenFile(0, 0, "bgm\\bgm_001.ogg");
    channels.SetVolume(0, 0, 70);
    channels.Play(0, 0, 0, 0, 0);
    channels.OpenFile(1, 4, "se\\se_220.ogg");
    channels.SetVolume(1, 4, 45);
    channels.Play(1, 4, 0, 0, 0);
    before = Volumes(channels);

    game.ChangeScene(OuterSceneType::kTitleMenu, kNoTransition);
    ASSERT_TRUE(BackAtTheMenu(game));

    Click(game, clicks::kTitlePictureGallery);  // picture gallery
    ASSERT_TRUE(FramesUntil(game, OuterSceneType::kCgGallery));
    auto* gallery = gametest::CurrentScene<CCgGalleryScene>(game);
    ASSERT_NE(gallery, nullptr);
    cgCells = gallery->EntryCount();
    const POINT cell = CGalleryGridScene::CellPosition(0);
    // The offset moves the click from the cell's corner to a point inside it.
    Click(game, cell.x + 56, cell.y + 70);
    ASSERT_TRUE(FramesUntil(game, OuterSceneType::kCgView));
    auto* viewer = gametest::CurrentScene<CCgViewScene>(game);
    ASSERT_NE(viewer, nullptr);
    shownRows.push_back(viewer->GetShownRow());
    // Space moves the viewer on from row 0 to row 1 of the same cell.
    Tap(game, kSpace);
    Frame(game);
    shownRows.push_back(viewer->GetShownRow());
    // Two Escapes are needed, each waited for: the first closes the viewer, the second leaves the
    // gallery.
    Tap(game, kEscape);
    ASSERT_TRUE(FramesUntil(game, OuterSceneType::kCgGallery));
    Tap(game, kEscape);
    ASSERT_TRUE(BackAtTheMenu(game));

    Click(game, clicks::kTitleReplayGallery);  // replay gallery
    ASSERT_TRUE(FramesUntil(game, OuterSceneType::kReplayGallery));
    auto* replays = gametest::CurrentScene<CReplayGalleryScene>(game);
    ASSERT_NE(replays, nullptr);
    for (int i = 0; i < replays->EntryCount(); ++i)
      if (replays->GetEntry(i).seen) replaySeen.push_back(i);
    Tap(game, kEscape);
    ASSERT_TRUE(BackAtTheMenu(game));

    Click(game, clicks::kTitleMusicRoom);  // music room
    ASSERT_TRUE(FramesUntil(game, OuterSceneType::kMusicRoom));
    auto* room = gametest::CurrentScene<CMusicRoomScene>(game);
    ASSERT_NE(room, nullptr);
    for (int track : {1, 17}) {
      // Rows are 16 high and the extra 8 aims at the middle: track 1 is clicked at y 184, track 17
      // at y 440.
      Click(game, 32 + 100, 160 + 16 * track + 8);
      // A track that did not start is recorded as -1, so the current track number alone cannot
      // pass the check.
      played.push_back(room->IsPlaying() ? room->GetCurrentTrack() : -1);
      for (int i = 0; i < 10; ++i) Frame(game);
    }
    // Taken while the room is still open, when the game's two channels must be silent.
    during = Volumes(channels);
    Tap(game, kEscape);
    ASSERT_TRUE(BackAtTheMenu(game));
    // Extra frames give the volumes time to come back before they are read.
    for (int i = 0; i < 40; ++i) Frame(game);
    after = Volumes(channels);
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(cgCells, 26);
  EXPECT_EQ(shownRows, (std::vector<int>{0, 1})) << "the first cell's two seen rows";
  EXPECT_EQ(replaySeen, (std::vector<int>{0, 1, 4, 24}));
  EXPECT_EQ(played, (std::vector<int>{1, 17}));
  EXPECT_EQ(during[0], 0);
  // Group 1, channel 4, with 30 channels to a group; it stood at 45 before the room was opened.
  EXPECT_EQ(during[30 + 4], 0);
  // Compares the whole table, so a channel the test never set must be unchanged too.
  EXPECT_EQ(after, before);
}

}  // namespace
