// The picture gallery, its viewer and the replay gallery: the view lists read with the seen
// flags (bad numbers included), pages and cells, the viewer's cycle and the start of a replay,
// on the headless host and, for the pointer, in the real program's frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/screens/gallery/CgGalleryScene.h"
#include "game/screens/gallery/CgViewScene.h"
#include "game/screens/gallery/GalleryScreens.h"
#include "game/screens/gallery/MusicRoomScene.h"
#include "game/screens/gallery/ReplayGalleryScene.h"
#include "game/screens/gallery/tests/GalleryFolder.h"
#include "game/screens/system/SystemScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/main/WeekMainScreen.h"

namespace {

// True when one captured line holds the part; neither the order of the lines nor their number is
// checked.
bool Logged(const LogCapture& log, const std::string& part) {
  for (const std::string& line : log.lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// A category file of n one-row cells, numbered first, first + 1, ...
std::string OneRowCells(int n, int first) {
  // OneRowCells(2, 5) gives two cells numbered 5 and 6, each opened by #p and closed by ##.
  std::string text;
  for (int i = 0; i < n; ++i) text += "#p,g001\r\n" + std::to_string(first + i) + ",ev\\ev04\r\n##\r\n";
  return text;
}

// Row i has number i and event id 500 + i, so the third row starts event 502.
std::string ReplayRows(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += std::to_string(i) + ",rp01,r001," + std::to_string(500 + i) + ",0\r\n";
  return text;
}

// Registers the scenes a gallery test needs on a headless game. Entering is a step of its own
// because the lists are read as the scene starts: a test sets its flags and files first and calls
// Enter afterwards.
class GalleryHost {
 public:
  explicit GalleryHost(OuterSceneType type, bool running = false) {
    COuterSceneTable::Add(SystemScreenRows());
    COuterSceneTable::Add(GalleryScreenRows());
    // One user of the main screen is what StartReplay takes as a running game.
    if (running) host.Game().AddMainScreenUser();
    type_ = type;
  }
  void Enter() {
    host.Game().ChangeScene(type_, kNoTransition);
    // The change is only asked for above; the steps carry it out, so that the current scene can be
    // fetched.
    host.Step(2);
  }
  CHeadlessGame host;
  OuterSceneType type_;
};

TEST(CgGallery, CellsReadTheirRowsTheFirstSeenThumbnailAndTheCounts) {
  GalleryFolder dir;
  CHeadlessGame host;
  CConfigData& config = host.Config();
  // 112 is the second of the first cell's three rows; the other three numbers belong to the second
  // cell's twelve rows. That gives the counts 1 and 3 below.
  for (int n : {122, 125, 128, 112}) config.m_CgSeen[static_cast<size_t>(n)] = 1;
  const auto entries = LoadCgCategory("cfg\\cgview1.txt", config);
  ASSERT_EQ(entries.size(), 26u);
  CCgGalleryEntry& first = *entries[0];
  EXPECT_EQ(first.hoverPath, "obj\\g001.bmp");
  ASSERT_EQ(first.rows.size(), 3u);
  EXPECT_EQ(first.rows[1].picture, "ev\\ev01b.bmp") << "names are folded";
  EXPECT_EQ(first.rows[0].layers, (std::vector<std::string>{"sc\\sc01.bmp", "ev\\ev01a_face.bmp"}));
  EXPECT_TRUE(first.anySeen);
  EXPECT_EQ(first.seenCount, 1);
  // The thumbnail is the seen second row (one layer), not the first row (two).
  ASSERT_EQ(first.thumbnails.size(), 2u);
  EXPECT_TRUE(first.thumbnails[0]->IsCreated());
  EXPECT_TRUE(first.thumbnails[1]->IsCreated());
  EXPECT_EQ(first.thumbnails[0]->GetSize(), (std::pair<int, int>{96, 72}));
  const CCgGalleryEntry& twelve = *entries[1];
  EXPECT_EQ(twelve.seenCount, 3);
  EXPECT_EQ(twelve.totalCount, 12);
  CCgGalleryEntry& unseen = *entries[2];
  EXPECT_FALSE(unseen.anySeen);
  // Nothing of an unseen cell is loaded, even though thumbnails are asked for here.
  EXPECT_TRUE(unseen.thumbnails.empty());
  EXPECT_TRUE(LoadCgCategory("cfg\\cgview5.txt", config).empty()) << "a missing file gives no cells";
}

TEST(CgGallery, NumbersOutsideTheFlagsReadUnseen) {
  GalleryFolder dir;
  // One row stands before the first cell and one after its end mark, and both must be dropped.
  // Inside the cell are a negative number, one just past the flags, the largest int, and a text
  // that reads as 0.
  dir.Write("cfg/cgview3.txt",
            "stray,row\r\n#p,g001\r\n-1,ev\\ev04\r\n100000,ev\\ev04\r\n2147483647,ev\\ev04\r\nx,ev\\ev04\r\n##\r\n"
            "between\r\n");
  CHeadlessGame host;
  // The first and last flags are set so that a number pulled into range would show: -1 moved to 0,
  // or 100000 moved to 99999, would raise the seen count above 1.
  host.Config().m_CgSeen[0] = 1;
  host.Config().m_CgSeen[99999] = 1;
  LogCapture log;
  const auto entries = LoadCgCategory("cfg\\cgview3.txt", host.Config(), false);
  ASSERT_EQ(entries.size(), 1u) << "rows outside a cell are left alone";
  ASSERT_EQ(entries[0]->rows.size(), 4u);
  EXPECT_EQ(entries[0]->seenCount, 1) << "only the row that reads as number 0";
  EXPECT_TRUE(entries[0]->rows[3].seen);
  EXPECT_TRUE(Logged(log, "CG番号:100000"));
  EXPECT_TRUE(Logged(log, "CG番号:-1"));
}

// A list far longer than the pages can show (a damaged or foreign file) keeps the 72 cells the
// pages hold, a picture cell the rows its counts can show, each cut said in one line; reading it
// never builds the rest.
TEST(Galleries, LongListsKeepWhatThePagesCanShow) {
  GalleryFolder dir;
  dir.Write("cfg/playview1.txt", ReplayRows(101000));
  // One cell of 150 rows is followed by 100 cells of one row, so the same file passes both limits:
  // rows in a cell, and 101 cells against 72.
  std::string manyRows = "#p,g001\r\n";
  for (int i = 0; i < 150; ++i) manyRows += std::to_string(i + 1) + ",ev\\ev04\r\n";
  dir.Write("cfg/cgview1.txt", manyRows + "##\r\n" + OneRowCells(100, 200));
  CHeadlessGame host;
  LogCapture log;
  const auto replays = LoadReplayCategory("cfg\\playview1.txt", host.Config(), false);
  EXPECT_EQ(replays.size(), 72u);
  EXPECT_TRUE(Logged(log, "LoadReplayCategory() セルが多すぎるため73個目以降を読みません <cfg\\playview1.txt>"));
  const auto cells = LoadCgCategory("cfg\\cgview1.txt", host.Config(), false);
  ASSERT_EQ(cells.size(), 72u);
  EXPECT_EQ(cells[0]->rows.size(), static_cast<size_t>(CCgGalleryEntry::kMaxRows));
  EXPECT_EQ(cells[0]->totalCount, CCgGalleryEntry::kMaxRows);
  // The rows cut from the first cell do not spill into the second, which still has its single row.
  EXPECT_EQ(cells[1]->rows.size(), 1u);
  // The message names the 100th picture as the first left out, so a cell holds 99.
  EXPECT_TRUE(Logged(log, "LoadCgCategory() 絵が多すぎるため100枚目以降を読みません <cfg\\cgview1.txt> セル:1"));
  EXPECT_TRUE(Logged(log, "LoadCgCategory() セルが多すぎるため73個目以降を読みません <cfg\\cgview1.txt>"));
  // The lists the progress marks are found in are held to the same pages.
  EXPECT_LE(LoadPlayViewList().size(), 72u * 6);
  // This list has a reader and a message of its own, which counts rows where the gallery counts
  // cells.
  EXPECT_TRUE(Logged(log, "LoadPlayViewList() 行が多すぎるため73行目以降を読みません <cfg\\playview1.txt>"));
}

// A list of 200 MB whose rows end in a long run without a line break (a damaged or foreign
// file) is read only as far as the table reader's bound, to its last line break, with one line
// naming it: the run never becomes a cell.
TEST(Galleries, A200MegabyteListIsReadOnlyToTheReadersBound) {
  GalleryFolder dir;
  dir.Write("cfg/playview1.txt", ReplayRows(10));
  // The relative path works because the test's folder is the current one. The file grows behind
  // its ten rows, so the last line break stays at the end of the tenth.
  std::filesystem::resize_file("cfg/playview1.txt", uintmax_t{200} << 20);  // a hole of zero bytes
  CHeadlessGame host;
  LogCapture log;
  EXPECT_EQ(LoadReplayCategory("cfg\\playview1.txt", host.Config(), false).size(), 10u);
  // The warning comes once for the whole file, not once for each block or row.
  EXPECT_EQ(log.CountFrom("CCsvReader"), 1u);
  EXPECT_TRUE(Logged(log, "CCsvReader::LoadFile() ファイルが大きすぎるため"));
  EXPECT_TRUE(Logged(log, "[cfg\\playview1.txt]"));
}

// The gallery reads a cell's pictures as it first draws it: a category opens without decoding
// the pictures of the cells on other pages.
TEST(Galleries, PicturesAreReadForTheCellsDrawn) {
  GalleryFolder dir;
  dir.Write("cfg/playview1.txt", ReplayRows(30));
  GalleryHost gallery(OuterSceneType::kReplayGallery);
  // All 30 are marked seen. An unseen cell never loads its picture, so without the flags the check
  // on entry 24 would hold for the wrong reason.
  for (int n = 0; n < 30; ++n) gallery.host.Config().m_ReplaySeen[static_cast<size_t>(n)] = 1;
  gallery.Enter();
  auto* screen = gametest::CurrentScene<CReplayGalleryScene>(gallery.host.Game());
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->EntryCount(), 30);
  auto read = [&](int entry) { return const_cast<CImage&>(screen->GetEntry(entry).thumbnail).IsCreated(); };
  EXPECT_FALSE(read(0)) << "nothing drawn yet";
  screen->Draw();
  EXPECT_TRUE(read(0)) << "a cell of the first page";
  // A page has 24 cells, so entries 0 to 23 are on the first and entry 24 opens the second.
  EXPECT_FALSE(read(24)) << "a cell of the second page";
}

TEST(CgGallery, PagesFollowTheNumberOfCells) {
  struct Case {
    int cells;
    // The counts sit at the page borders: 24 cells fill one page, 25 need a second, 49 need a
    // third, and 80 are more than three pages of 24 can hold.
    bool page2, page3;
  } cases[] = {{0, false, false}, {24, false, false}, {25, true, false}, {49, true, true}, {80, true, true}};
  for (const Case& c : cases) {
    GalleryFolder dir;
    dir.Write("cfg/cgview1.txt", OneRowCells(c.cells, 1));
    GalleryHost gallery(OuterSceneType::kCgGallery);
    // The cells are numbered from 1, so flags 1 to 80 mark even the longest list as seen.
    for (int n = 1; n <= 80; ++n) gallery.host.Config().m_CgSeen[static_cast<size_t>(n)] = 1;
    gallery.Enter();
    auto* screen = gametest::CurrentScene<CCgGalleryScene>(gallery.host.Game());
    ASSERT_NE(screen, nullptr);
    // With no cells, not even the first page is shown.
    EXPECT_EQ(screen->IsPageShown(0), c.cells > 0) << c.cells;
    EXPECT_EQ(screen->IsPageShown(1), c.page2) << c.cells;
    EXPECT_EQ(screen->IsPageShown(2), c.page3) << c.cells;
    // This runs for every case, so a page can be selected even when the list has no cells for it;
    // only the number is bounded, and 7 ends at 2.
    screen->SelectPage(1);
    EXPECT_EQ(screen->GetPage(), 1);
    // Page 2's first cell is entry 24, numbered 25; nothing pages past the third.
    screen->SelectPage(7);
    EXPECT_EQ(screen->GetPage(), 2) << "cells past the 72nd are never shown";
  }
}

TEST(CgGallery, CategoryButtonsRereadAndResetThePage) {
  GalleryFolder dir;
  GalleryHost gallery(OuterSceneType::kCgGallery);
  gallery.Enter();
  auto* screen = gametest::CurrentScene<CCgGalleryScene>(gallery.host.Game());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetCategory(), 0);
  EXPECT_EQ(screen->EntryCount(), 26);
  EXPECT_TRUE(screen->GetButton(0).IsOn());
  EXPECT_TRUE(screen->GetButton(6).IsOn());
  // Leaves the first page, so that page 0 after the category change proves a reset.
  screen->SelectPage(1);
  // Set after the scene was entered: a copy of the flags taken at the start would miss it.
  gallery.host.Config().m_CgSeen[301] = 1;
  screen->SelectCategory(1);
  EXPECT_EQ(screen->EntryCount(), 1);
  EXPECT_TRUE(screen->GetEntry(0).anySeen) << "flags are read again";
  EXPECT_EQ(screen->GetPage(), 0);
  EXPECT_FALSE(screen->GetButton(0).IsOn());
  EXPECT_TRUE(screen->GetButton(1).IsOn());
  EXPECT_TRUE(screen->GetTabBar().GetTab(CSystemTabBar::kCgTab).IsOn());
  EXPECT_TRUE(screen->GetTabBar().GetTab(CSystemTabBar::kSaveTab).IsDisabled()) << "no game runs";
}

TEST(CgViewer, ShowsTheSeenRowsInTurn) {
  GalleryFolder dir;
  dir.Write("cfg/super_sc.txt", "sc01,0,0\r\n");
  // The tables may hold what an earlier read gave them, so they are read again now that this
  // folder has its own file.
  ReloadBackgroundTables();
  GalleryHost viewer(OuterSceneType::kCgView);
  std::vector<CCgPictureRow> rows(6);
  for (int i = 0; i < 6; ++i) rows[static_cast<size_t>(i)].picture = "ev\\ev03_0" + std::to_string(i + 1) + ".bmp";
  // Rows 1 and 4 are seen, with unseen rows before, between and after them. The viewer must start
  // at 1, skip to 4, and from there pass the end and come back to 1.
  rows[1].seen = rows[4].seen = true;
  // The second layer names a picture that does not exist, yet it must keep its slot in the layer
  // count.
  rows[1].layers = {"sc\\sc01.bmp", "ev\\nothing.bmp"};
  // The viewer gets its rows through this shared list, so it has to be filled before the scene is
  // entered.
  SharedViewerRows() = rows;
  viewer.Enter();
  auto* screen = gametest::CurrentScene<CCgViewScene>(viewer.host.Game());
  ASSERT_NE(screen, nullptr);
  std::vector<int> shown{screen->GetShownRow()};
  ASSERT_EQ(screen->GetLayerCount(), 2u);
  EXPECT_EQ(screen->GetLayerPosition(0), (std::pair<int, int>{0, 0})) << "cfg\\super_sc.txt places sc01";
  EXPECT_EQ(screen->GetLayerPosition(1), (std::pair<int, int>{-9999, -9999}));
  for (int i = 0; i < 2; ++i) {
    viewer.host.Press(0x20);
    viewer.host.Step(2);
    shown.push_back(screen->GetShownRow());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 4, 1}));
  EXPECT_EQ(screen->GetLayerCount(), 2u) << "row 2's layers again, the unreadable one made empty";
}

TEST(CgViewer, AnEmptyListShowsNothingAndOneSeenRowStays) {
  GalleryFolder dir;
  GalleryHost viewer(OuterSceneType::kCgView);
  // The list outlives a test and can still hold rows another one put there.
  SharedViewerRows().clear();
  viewer.Enter();
  auto* screen = gametest::CurrentScene<CCgViewScene>(viewer.host.Game());
  ASSERT_NE(screen, nullptr);
  // Row -1 stands for no picture. The key press after it must leave it so and not step through an
  // empty list.
  EXPECT_EQ(screen->GetShownRow(), -1);
  viewer.host.Press(0x20);
  viewer.host.Step();
  EXPECT_EQ(screen->GetShownRow(), -1);
}

TEST(ReplayGallery, RowsReadTheirFlagsAndBadNumbersReadUnseen) {
  GalleryFolder dir;
  // The middle row is good only in its other fields: all three rows become cells, and the two with
  // numbers outside the flags are merely unseen.
  dir.Write("cfg/playview4.txt", "3,rp01,r001,703,0\r\n-5,rp01,r001,704,0\r\n100000,rp01,r001,705,0\r\n");
  CHeadlessGame host;
  host.Config().m_ReplaySeen[3] = 1;
  // The last valid flag is set, so that 100000 pulled back to 99999 would wrongly read as seen.
  host.Config().m_ReplaySeen[99999] = 1;
  LogCapture log;
  // Thumbnails are loaded by default here, unlike in the scene, so the first one can be checked
  // without a draw.
  const auto entries = LoadReplayCategory("cfg\\playview4.txt", host.Config());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0]->seen);
  EXPECT_EQ(entries[0]->eventId, 703);
  EXPECT_TRUE(entries[0]->thumbnail.IsCreated()) << "obj\\small_app\\cg\\rp01.bmp";
  EXPECT_EQ(entries[0]->hoverPath, "obj\\r001.bmp");
  EXPECT_FALSE(entries[1]->seen);
  EXPECT_FALSE(entries[2]->seen);
  EXPECT_TRUE(Logged(log, "回想番号:100000"));
  EXPECT_TRUE(Logged(log, "回想番号:-5"));
}

// Records what a replay start asks of the running game.
class RecordingReplayLink : public IReplayGameLink {
 public:
  // The scene takes ownership of the link, so the calls go to a list that the test keeps and can
  // read afterwards.
  explicit RecordingReplayLink(std::vector<std::string>* calls) : m_Calls(calls) {}
  void StoreRunningGame() override { m_Calls->push_back("store"); }
  void StopStorySounds(int ms) override { m_Calls->push_back("stop " + std::to_string(ms)); }
  void ClearStoryPictures() override { m_Calls->push_back("clear"); }

 private:
  std::vector<std::string>* m_Calls;
};

TEST(ReplayGallery, AStartSetsTheFlagAndIdAndSavesOnlyARunningGame) {
  for (bool running : {false, true}) {
    GalleryFolder dir;
    dir.Write("cfg/playview1.txt", ReplayRows(3));
    GalleryHost gallery(OuterSceneType::kReplayGallery, running);
    gallery.Enter();
    auto* screen = gametest::CurrentScene<CReplayGalleryScene>(gallery.host.Game());
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> calls;
    // Set before the start; otherwise StartReplay would make the link that acts on the real game.
    screen->SetGameLink(std::make_unique<RecordingReplayLink>(&calls));
    screen->StartReplay(2);
    CGameMain& game = gallery.host.Game();
    EXPECT_TRUE(game.IsReplaying()) << running;
    EXPECT_EQ(game.m_ReplayEventId, 502) << running;
    // The order counts as well: the game is stored before its sounds stop and its pictures are
    // cleared. With no game running the link is not called at all.
    EXPECT_EQ(calls, running ? (std::vector<std::string>{"store", "stop 500", "clear"}) : std::vector<std::string>{});
    gallery.host.Step();
    EXPECT_EQ(gallery.host.CurrentScene(), ToSceneId(OuterSceneType::kStartReplay)) << running;
    // Enough steps for the start scene to run its course and hand over to the replay's game
    // screen.
    gallery.host.Step(80);
    EXPECT_EQ(gallery.host.CurrentScene(), ToSceneId(OuterSceneType::kReplayGame)) << running;
    // The replay's own screen pops back to the gallery it was pushed over.
    game.PopScene(kNoTransition);
    gallery.host.Step(2);
    EXPECT_EQ(gallery.host.CurrentScene(), ToSceneId(OuterSceneType::kReplayGallery)) << running;
  }
}

// A window and its graphics handle on the thread, so that pictures draw on the CPU renderer.
class ReplayGalleryDrawn : public graphicstest::GraphicsTest {};

TEST_F(ReplayGalleryDrawn, TheGamesLinkClearsTheRunningStoryToBlackWithTheNextTransition) {
  GalleryFolder dir;
  InitBlendTables();
  InstallMainGameScreen();
  // ClearStoryPictures finds the talk scene through these hooks; without them it would return and
  // change nothing.
  InstallTalkSceneHooks();
  {
    // The game lives in an inner block, so it is gone before the hooks and the screen maker are
    // taken away below.
    CHeadlessGame host;
    CTalkScene* talk = PersistentTalkScene(&host.Game());
    ASSERT_NE(talk, nullptr);
    // The middle of the stage as the CPU renderer draws it.
    auto middle = [&] {
      CScreenRenderer* renderer = host.Game().GetRenderer();
      // Without the CPU renderer the background colour is returned, which fails the first check
      // below instead of passing unnoticed.
      if (renderer == nullptr || renderer->AsSoftware() == nullptr) return 0x123456u;
      talk->Update();
      // The background is neither the layer's green nor black, so a stage on which nothing was
      // drawn cannot be taken for either result.
      renderer->Clear(0xFF123456u);
      renderer->BeginScene();
      talk->Draw();
      renderer->EndScene();
      return renderer->AsSoftware()->GetScreen()->GetSurface()->GetPixel(400, 200) & 0xFFFFFFu;
    };
    talk->SetColorLayerNow(200, 0xFF40A060u);
    talk->ShowLayerNow(200);
    ASSERT_EQ(middle(), 0x40A060u);
    MakeReplayGameLink(&host.Game())->ClearStoryPictures();
    CScriptState& state = talk->GetState();
    // The state already holds a single black layer, while the picture on the stage is still the
    // old one. State and stage part here until a transition joins them.
    ASSERT_EQ(state.layers.size(), 1u);
    EXPECT_EQ(state.layers[0]->key, CTalkScene::kBlackKey);
    EXPECT_EQ(static_cast<uint32_t>(state.layers[0]->colour), CTalkScene::kBlack);
    EXPECT_EQ(middle(), 0x40A060u) << "the pictures go with the replay's transition";
    // A transition of no length, applied at once, brings the black layer to the stage without
    // waiting for frames.
    talk->StartTransitionAlways(0, 0);
    talk->ApplyLayerChanges();
    EXPECT_EQ(middle(), 0u);
  }
  // Hooks and screen maker are shared by the whole program, so they are reset to keep this test's
  // setup out of the ones that follow.
  CTalkScene::InstallHooks(TalkSceneHooks{});
  CMainGameScreen::SetScreenMaker(nullptr);
}

TEST(ReplayGallery, TheReplayFlagDisablesEveryTabButTheOptions) {
  for (OuterSceneType type : {OuterSceneType::kCgGallery, OuterSceneType::kReplayGallery, OuterSceneType::kMusicRoom}) {
    GalleryFolder dir;
    // A running game is needed here: without one the save tab is disabled anyway, and the check
    // would not show what the replay flag does.
    GalleryHost gallery(type, true);
    // Set before the scene is entered, so the tab bar sees the flag when it is set up.
    gallery.host.Game().BeginReplay();
    gallery.Enter();
    CSystemTabBar* bar = nullptr;
    // The music room is not a grid scene, so both types are tried; a cast that does not fit gives
    // null and leaves bar as it was.
    if (auto* grid = gametest::CurrentScene<CGalleryGridScene>(gallery.host.Game())) bar = &grid->GetTabBar();
    if (auto* room = gametest::CurrentScene<CMusicRoomScene>(gallery.host.Game())) bar = &room->GetTabBar();
    ASSERT_NE(bar, nullptr) << ToSceneId(type);
    for (int tab = 0; tab < CSystemTabBar::kTabCount; ++tab)
      EXPECT_EQ(bar->GetTab(tab).IsDisabled(), tab != CSystemTabBar::kOptionsTab) << ToSceneId(type) << " " << tab;
  }
}

// The pointer over cells, in the real program's frame.
POINT CellMiddle(int cell) {
  const POINT at = CGalleryGridScene::CellPosition(cell);
  // The point lies on the thumbnail. In the replay gallery that is drawn from (8, 30) and, at 96
  // by 72, reaches (104, 102), so (56, 70) is close to its middle.
  return {at.x + 56, at.y + 70};
}

TEST(GalleryPlay, ASeenCellHoversAndOpensTheViewerAnUnseenOneStaysInert) {
  GalleryFolder dir;
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(GalleryScreenRows());
  // Results are kept outside the game's run and checked after it. A failed ASSERT inside leaves
  // only the lambda, and start values such as -2 and 0 then fail the checks below.
  int hovered = -2, inertOpacity = 0, litOpacity = 0, afterUnseen = 0, afterSeen = 0;
  bool hoverLoaded = false;
  std::vector<CCgPictureRow> opened;
  gametest::RunWithGame([&](CGameMain& game) {
    // One seen row is enough to open the first cell; the third cell has none and stays shut.
    game.GetConfig()->m_CgSeen[112] = 1;
    game.ChangeScene(OuterSceneType::kCgGallery, kNoTransition);
    ASSERT_TRUE(gametest::FramesUntil(game, OuterSceneType::kCgGallery));
    auto* screen = gametest::CurrentScene<CCgGalleryScene>(game);
    ASSERT_NE(screen, nullptr);
    const POINT unseen = CellMiddle(2);
    gametest::Click(game, unseen.x, unseen.y);
    inertOpacity = screen->GetCellOpacity(2);
    afterUnseen = game.GetSceneManager()->GetCurrentSceneId();
    const POINT seen = CellMiddle(0);
    gametest::MoveMouse(game, seen.x, seen.y);
    // The hover picture and the cell's opacity are given some frames to settle before they are
    // read.
    for (int i = 0; i < 8; ++i) gametest::Frame(game);
    hovered = screen->GetHoveredCell();
    hoverLoaded = screen->IsHoverPictureLoaded();
    litOpacity = screen->GetCellOpacity(0);
    gametest::Tap(game, 0x20);  // Space opens like a click
    gametest::FramesUntil(game, OuterSceneType::kCgView);
    afterSeen = game.GetSceneManager()->GetCurrentSceneId();
    // Copied while the game still runs: these are the rows the gallery handed to the viewer.
    opened = SharedViewerRows();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(inertOpacity, 128);
  EXPECT_EQ(afterUnseen, ToSceneId(OuterSceneType::kCgGallery));
  EXPECT_EQ(hovered, 0);
  EXPECT_TRUE(hoverLoaded);
  EXPECT_EQ(litOpacity, 255);
  EXPECT_EQ(afterSeen, ToSceneId(OuterSceneType::kCgView));
  // The whole cell is handed over, unseen rows too; choosing among them is left to the viewer. The
  // seen one is the second, number 112.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_TRUE(opened[1].seen);
}

TEST(GalleryPlay, AnUnseenReplayCellCannotBeStarted) {
  GalleryFolder dir;
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(GalleryScreenRows());
  int opacity = 0, scene = 0, flag = -1;
  gametest::RunWithGame([&](CGameMain& game) {
    game.ChangeScene(OuterSceneType::kReplayGallery, kNoTransition);
    ASSERT_TRUE(gametest::FramesUntil(game, OuterSceneType::kReplayGallery));
    auto* screen = gametest::CurrentScene<CReplayGalleryScene>(game);
    ASSERT_NE(screen, nullptr);
    // No replay flag is set in this test, so any cell would do.
    const POINT unseen = CellMiddle(3);
    gametest::Click(game, unseen.x, unseen.y);
    // One more frame, so that a scene change asked for by the click would show in the id read
    // below.
    gametest::Frame(game);
    opacity = screen->GetCellOpacity(3);
    scene = game.GetSceneManager()->GetCurrentSceneId();
    // StartReplay does not look at the seen flag itself, so the click has to be stopped before it.
    // The replay flag would give away a start even if the scene had not changed yet.
    flag = game.IsReplaying() ? 1 : 0;
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(opacity, 128);
  EXPECT_EQ(scene, ToSceneId(OuterSceneType::kReplayGallery));
  EXPECT_EQ(flag, 0);
}

}  // namespace
