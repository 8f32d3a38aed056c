// The save and load screen: slots read from and written to their files (normal saves, clear
// data, failed writes and damaged files) on the headless host, and its clicks, memo editing and
// slot draws in the real program's frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/foundation/Win32File.h"
#include "engine/foundation/app/AppManager.h"
#include "game/screens/system/SaveLoadScene.h"
#include "game/screens/system/SystemScreens.h"
#include "game/screens/system/tests/SystemFolder.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/main/WeekMainScreen.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/IoSteps.h"
#include "platform/kernel/Sync.h"
#include "platform/window/testing/TestSeam.h"
#include "tools/sample-data/lib/SampleSystem.h"

namespace {

// What a test wants in a slot's file. The tests fill it by position, so the order of the fields
// matters: {true, false, "", 0, 2, 1} is a normal save with no memo and no money, in year 2, month
// 1.
struct SlotContent {
  bool holdsGame = true;
  bool clearData = false;
  std::string memo;
  int money = 0;
  int year = 1, month = 4;
};

// Writes a slot's file through the game's own save code. Slots count from 0 here and files from 1,
// so slot 0 becomes save01.sav. The path is relative to the current directory, so the test's
// SystemFolder has to exist first. A failed assertion leaves this helper, not the test that called
// it.
void WriteSlotFile(int slot, const SlotContent& c) {
  // The result is ignored because the folder is often there already from an earlier call.
  mkdir("save", 0700);
  CSaveData save;
  save.m_HasGame = c.holdsGame ? 1 : 0;
  save.m_ClearData = save.m_ClearTag = c.clearData ? 1 : 0;
  save.m_Memo = c.memo;
  save.GetPlayData()->SetInt(pd::kMoney, c.money);
  save.GetPlayData()->SetInt(pd::kYear, c.year);
  save.GetPlayData()->SetInt(pd::kMonth, c.month);
  std::string path;
  ASSERT_TRUE(CSaveData::GetSlotPath(slot + 1, &path));
  ASSERT_TRUE(save.Save(path.c_str()));
}

// Replaces the whole file and makes its folder when needed. The stream is a temporary, so the
// bytes are flushed and the file is closed before the function returns.
void WriteBytes(const std::string& hostPath, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks for the part inside single log lines; text that runs over two lines is not found.
bool Logged(const LogCapture& log, const std::string& part) {
  for (const std::string& line : log.lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// A running game whose thumbnail cannot be written.
class FailingThumbnailLink : public ISaveGameLink {
 public:
  // Storing the running game still works as usual, so a test with this link reaches the picture
  // step with real data and fails there.
  explicit FailingThumbnailLink(CGameMain* game) : m_Game(game) {}
  void StoreRunningGame() override { m_Game->StoreMainScreenState(); }
  bool SaveThumbnail(const std::string&) override { return false; }
  void StopStorySounds(int) override {}

 private:
  CGameMain* m_Game;
};

// The screen of a type, entered on the headless host with a game running.
class SaveLoadHost {
 public:
  // The rows are added and the main screen gets a user before the change, because the scene is
  // made from the table and the save tab is off while no game runs. The two steps let the change
  // without a transition finish, so Screen() finds the new scene.
  explicit SaveLoadHost(OuterSceneType type) {
    COuterSceneTable::Add(SystemScreenRows());
    host.Game().AddMainScreenUser();
    host.Game().ChangeScene(type, kNoTransition);
    host.Step(2);
  }
  CSaveLoadScene* Screen() {
    return gametest::CurrentScene<CSaveLoadScene>(host.Game());
  }
  CHeadlessGame host;
};

// The shown year turns over in April: months 1 to 3 still count to the year before, so year 2,
// month 3 shows 1 and month 4 shows 2. A page holds four slots, so slot 3 is on page 0, slot 4 on
// page 1 and slot 35 on page 8; numbers outside 0 to 35 fall back to page 0.
TEST(SaveLoadScreen, ShownYearAndFirstPage) {
  EXPECT_EQ(CSaveLoadScene::ShownYear(2, 1), 1);
  EXPECT_EQ(CSaveLoadScene::ShownYear(2, 3), 1);
  EXPECT_EQ(CSaveLoadScene::ShownYear(2, 4), 2);
  EXPECT_EQ(CSaveLoadScene::ShownYear(10, 12), 10);
  struct Case {
    int last, page;
  } cases[] = {{0, 0}, {3, 0}, {4, 1}, {35, 8}, {36, 0}, {-1, 0}, {1 << 30, 0}};
  for (const Case& c : cases) EXPECT_EQ(CSaveLoadScene::FirstPage(c.last), c.page) << c.last;
}

// Both ends of the range are taken as they are, while 99 and -7 open page 0 and leave a line in
// the log.
TEST(SaveLoadScreen, TheLastSlotPicksThePageAfterItsRangeCheck) {
  for (auto [last, page] : {std::pair{35, 8}, {0, 0}, {99, 0}, {-7, 0}}) {
    SystemFolder dir;
    LogCapture log;
    COuterSceneTable::Add(SystemScreenRows());
    CHeadlessGame host;
    // Set before the scene change, since the screen picks its page while it is being entered.
    host.Config().m_LastSlot = last;
    host.Game().ChangeScene(OuterSceneType::kLoad, kNoTransition);
    host.Step(2);
    auto* screen = gametest::CurrentScene<CSaveLoadScene>(host.Game());
    ASSERT_NE(screen, nullptr);
    // Checks the other pages too, so that a second page left showing would fail.
    for (int p = 0; p < CSaveLoadScene::kPages; ++p)
      EXPECT_EQ(screen->GetPageState(p), p == page ? CSaveLoadScene::kShown : CSaveLoadScene::kHidden) << last;
    EXPECT_EQ(Logged(log, "範囲外"), last < 0 || last > 35) << last;
  }
}

// Uses the first and the last slot, whose files are numbered 01 and 36.
TEST(SaveLoadScreen, SavingWritesTheNumberedFilesAndTheLastSlot) {
  SystemFolder dir;
  SaveLoadHost h(OuterSceneType::kSave);
  CSaveLoadScene* screen = h.Screen();
  ASSERT_NE(screen, nullptr);
  // Changed after the screen was entered: the write has to take the running game's figures as they
  // are at that moment.
  h.host.PlayData().SetInt(pd::kMoney, 4321);
  for (int slot : {0, 35}) {
    // Starts the counts again for each slot, so the numbers below belong to one write.
    platform::testing::ResetIoSteps();
    ASSERT_TRUE(screen->WriteSlot(slot));
    // The thumbnail and the save are forced to the disc, each with its folder; the thumbnail's
    // scratch copy, read back at once, is not waited for.
    EXPECT_EQ(platform::testing::CountIoSteps(platform::IoStep::kFsync), 2) << slot;
    EXPECT_EQ(platform::testing::CountIoSteps(platform::IoStep::kFolderFsync), 2) << slot;
    const std::string number = slot == 0 ? "01" : "36";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/save/save" + number + ".sav")) << slot;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/save/save" + number + ".bmp")) << slot;
    EXPECT_EQ(h.host.Config().m_LastSlot, slot);
    EXPECT_EQ(screen->GetSlot(slot).m_HasGame, 1);
    EXPECT_EQ(screen->GetSlot(slot).m_ClearData, 0);
    EXPECT_EQ(screen->GetSlot(slot).GetPlayData()->GetInt(pd::kMoney), 4321);
  }
  // Reads the file into a fresh object, which shows that the figure reached the disc and not just
  // the screen's own copy.
  CSaveData back;
  ASSERT_TRUE(back.Load("save\\save36.sav"));
  EXPECT_EQ(back.GetPlayData()->GetInt(pd::kMoney), 4321);
}

// Clear data starts from fresh play data, whose money is 160, and adds the money of the finished
// game up to a limit of 9999999. So 500 becomes 660, while 9999900 would come to 10000060 and is
// held at 9999999. The rank points are carried over unchanged, and the work amount goes back to 0.
TEST(SaveLoadScreen, ClearDataKeepsTheMoneyAndRankPoints) {
  struct Case {
    int money, expected;
  } cases[] = {{0, 160}, {500, 660}, {9999999, 9999999}, {9999900, 9999999}};
  for (const Case& c : cases) {
    SystemFolder dir;
    SaveLoadHost h(OuterSceneType::kSaveClearData);
    CSaveLoadScene* screen = h.Screen();
    ASSERT_NE(screen, nullptr);
    h.host.PlayData().SetInt(pd::kMoney, c.money);
    h.host.PlayData().SetInt(pd::kRankPoints, 1300);
    h.host.PlayData().SetInt(pd::kWorkAmount, 77);  // not carried over
    ASSERT_TRUE(screen->WriteSlot(2));
    CSaveData& slot = screen->GetSlot(2);
    EXPECT_EQ(slot.GetPlayData()->GetInt(pd::kMoney), c.expected) << c.money;
    EXPECT_EQ(slot.GetPlayData()->GetInt(pd::kRankPoints), 1300);
    EXPECT_EQ(slot.GetPlayData()->GetInt(pd::kWorkAmount), 0);
    EXPECT_EQ(slot.m_ClearData, 1);
    EXPECT_EQ(slot.m_ClearTag, 1);
    // Clear data gets a fixed picture in place of a screenshot. The sizes and three pixels are
    // compared, the first, the middle and the last of 200 x 150.
    EXPECT_EQ(ReadBytes(dir.Path() + "/save/save03.bmp").size(), ReadBytes(dir.Path() + "/obj/c001_000.bmp").size());
    CImage copy, original;
    ASSERT_TRUE(copy.LoadFile("save\\save03.bmp", false, true));
    ASSERT_TRUE(original.LoadFile("obj\\c001_000.bmp", false, true));
    for (auto [x, y] : {std::pair{0, 0}, {100, 75}, {199, 149}}) EXPECT_EQ(copy.GetPixel(x, y), original.GetPixel(x, y));
  }
}

// Covers two failures, first of the picture and then of the save itself. In both, the last slot
// must stay at 7, a number neither write would set, because a failed save may not move the page
// the screen opens on next time.
TEST(SaveLoadScreen, AFailedWriteLeavesTheSlotAndTellsThePlayer) {
  SystemFolder dir;
  WriteSlotFile(0, {true, false, "まえのメモ", 1000});
  // Kept as bytes, so that a save rewritten with the same memo and money but any other difference
  // is noticed.
  const std::string before = ReadBytes(dir.Path() + "/save/save01.sav");
  SaveLoadHost h(OuterSceneType::kSave);
  CSaveLoadScene* screen = h.Screen();
  ASSERT_NE(screen, nullptr);
  h.host.Config().m_LastSlot = 7;
  // Differs from the 1000 in the slot, which tells the running game's data from the old save's
  // when the slot is read back.
  h.host.PlayData().SetInt(pd::kMoney, 5);

  LogCapture log;
  screen->SetGameLink(std::make_unique<FailingThumbnailLink>(&h.host.Game()));
  EXPECT_FALSE(screen->WriteSlot(0)) << "the thumbnail was not written";
  EXPECT_EQ(ReadBytes(dir.Path() + "/save/save01.sav"), before) << "the slot's save is put back";
  EXPECT_EQ(screen->GetSlot(0).m_Memo, "まえのメモ");
  EXPECT_EQ(screen->GetSlot(0).GetPlayData()->GetInt(pd::kMoney), 1000);
  EXPECT_EQ(h.host.Config().m_LastSlot, 7);
  EXPECT_TRUE(screen->GetDialog().IsOpen());
  EXPECT_EQ(screen->GetDialog().GetKind(), CSaveLoadScene::kWriteFailedDialog);
  EXPECT_TRUE(Logged(log, "サムネイルを書き込めません"));

  // With no earlier save to put back, undoing the write means that no file remains.
  EXPECT_FALSE(screen->WriteSlot(4)) << "an empty slot whose thumbnail fails";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/save/save05.sav")) << "stays empty";

  // The save itself cannot be written: its path is taken by a folder.
  std::filesystem::create_directories(dir.Path() + "/save/save02.sav");
  // Takes the failing link away, so that the folder standing in the save's path is what makes this
  // write fail.
  screen->SetGameLink(nullptr);
  EXPECT_FALSE(screen->WriteSlot(1));
  EXPECT_EQ(h.host.Config().m_LastSlot, 7);
  EXPECT_TRUE(Logged(log, "セーブデータを書き込めません"));
}

// The five slots hold, in order, a normal save, clear data, no file, a save without a game and a
// damaged file. Plain loading takes both the normal save and the clear data, loading clear data
// takes slot 1 alone, and saving leaves all five open to a click.
TEST(SaveLoadScreen, LoadModesMakeEmptyDamagedAndForeignSlotsInert) {
  SystemFolder dir;
  WriteSlotFile(0, {true, false, "", 0});
  WriteSlotFile(1, {true, true, "", 0});
  WriteSlotFile(3, {false, false, "", 0});                      // written, holding no game
  WriteBytes(dir.Path() + "/save/save05.sav", "not a save at all");  // damaged
  struct Case {
    OuterSceneType type;
    std::vector<bool> active;
  } cases[] = {
      {OuterSceneType::kLoad, {true, true, false, false, false}},
      {OuterSceneType::kLoadClearData, {false, true, false, false, false}},
      {OuterSceneType::kSave, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    // Opened before the screen, because the slots are read, and damage is logged, while it is
    // entered.
    LogCapture log;
    SaveLoadHost h(c.type);
    CSaveLoadScene* screen = h.Screen();
    ASSERT_NE(screen, nullptr);
    std::vector<bool> active;
    for (int slot = 0; slot < 5; ++slot) {
      active.push_back(screen->IsSlotActive(slot));
      // An inactive slot is drawn at half strength, 128 of 255.
      EXPECT_EQ(screen->SlotOpacity(slot), active.back() ? 255 : 128) << slot;
    }
    EXPECT_EQ(active, c.active) << ToSceneId(c.type);
    EXPECT_TRUE(screen->IsSlotDamaged(4));
    EXPECT_FALSE(screen->IsSlotDamaged(2)) << "a missing file is an empty slot";
    EXPECT_TRUE(Logged(log, "save05.sav"));
    // The missing file of slot 2 is an ordinary state and must not be reported.
    EXPECT_FALSE(Logged(log, "save03.sav"));
  }
}

// A slot read again keeps nothing of what it held: a full clear-data slot whose file is then
// damaged reads as damaged and empty (with its log line), and one whose file is gone as empty.
TEST(SaveLoadScreen, ASlotReadAgainKeepsNothingOfItsLastRead) {
  SystemFolder dir;
  WriteSlotFile(1, {true, true, "消えるメモ", 500});
  SaveLoadHost h(OuterSceneType::kLoadClearData);
  CSaveLoadScene* screen = h.Screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->IsSlotActive(1));
  struct Case {
    const char* what;
    bool damaged;
  } cases[] = {{"damaged", true}, {"removed", false}};
  for (const Case& c : cases) {
    // Fills the slot again for each case, since the case before left its file damaged or gone.
    WriteSlotFile(1, {true, true, "消えるメモ", 500});
    screen->ReadSlot(1);
    ASSERT_EQ(screen->GetSlot(1).m_ClearData, 1) << c.what;
    if (c.damaged)
      WriteBytes(dir.Path() + "/save/save02.sav", "not a save at all");
    else
      std::filesystem::remove(dir.Path() + "/save/save02.sav");
    // Starts after the good read, so that a line found below comes from the second one.
    LogCapture log;
    screen->ReadSlot(1);
    CSaveData& slot = screen->GetSlot(1);
    EXPECT_EQ(screen->IsSlotDamaged(1), c.damaged) << c.what;
    EXPECT_EQ(Logged(log, "save02.sav"), c.damaged) << c.what;
    EXPECT_EQ(slot.m_HasGame, 0) << c.what;
    EXPECT_EQ(slot.m_ClearData, 0) << c.what;
    EXPECT_EQ(slot.m_Memo, "") << c.what;
    // An emptied slot holds fresh play data, which starts with 160, so neither 0 nor the old 500
    // is right.
    EXPECT_EQ(slot.GetPlayData()->GetInt(pd::kMoney), 160) << c.what;
    EXPECT_FALSE(screen->IsSlotActive(1)) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The real program

CSaveLoadScene* Enter(CGameMain& game, OuterSceneType type) {
  game.AddMainScreenUser();
  game.ChangeScene(type, kNoTransition);
  gametest::Frame(game);
  gametest::Frame(game);
  return gametest::CurrentScene<CSaveLoadScene>(game);
}

// Inside slot i's button on its page.
POINT SlotPoint(int slot) {
  const int q = slot % 4;
  return {(q >= 2 ? 416 : 11) + 60, (q % 2 == 1 ? 340 : 88) + 60};
}

// An empty slot is saved on the first click, without a question, and its memo opens for typing.
TEST(SaveLoadScreenPlay, SavingAnEmptySlotStartsItsMemoAndTheEndingClickDoesNothingElse) {
  SystemFolder dir;
  COuterSceneTable::Add(SystemScreenRows());
  // Each starts as the opposite of what is expected, so the checks after the run fail if the
  // callback stops early: an assertion inside it leaves the callback alone, not the test.
  bool editing = false, editingAfter = true;
  int editingSlot = -1;
  std::string memo;
  gametest::RunWithGame([&](CGameMain& game) {
    CSaveLoadScene* screen = Enter(game, OuterSceneType::kSave);
    ASSERT_NE(screen, nullptr);
    const POINT at = SlotPoint(0);
    gametest::Click(game, at.x, at.y);
    editing = screen->IsEditingMemo();
    editingSlot = screen->GetEditingSlot();
    // The commit takes the place of the text still being composed. If both were kept, the memo
    // would hold the word twice.
    platform::testing::InjectImeComposition(CAppManager::GetHWnd(), u8"めも", 2);
    platform::testing::InjectImeCommit(CAppManager::GetHWnd(), u8"メモ");
    gametest::Frame(game);
    // The click on slot 1 ends the edit and nothing else.
    const POINT other = SlotPoint(1);
    // An empty slot would be saved by this click if it were not used up by ending the edit; the
    // missing save02.sav below proves that it was.
    gametest::Click(game, other.x, other.y);
    editingAfter = screen->IsEditingMemo();
    gametest::Frame(game);
    memo = screen->GetSlot(0).m_Memo;
  });
  EXPECT_TRUE(editing);
  EXPECT_EQ(editingSlot, 0);
  EXPECT_FALSE(editingAfter);
  EXPECT_EQ(memo, "メモ");
  CSaveData back;
  ASSERT_TRUE(back.Load("save\\save01.sav"));
  EXPECT_EQ(back.m_Memo, "メモ") << "the memo is written into the slot's file";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/save/save02.sav")) << "the ending click saved nothing";
}

// Saving over a game replaces the money with the running game's 777 but keeps the memo, so there
// is no new memo to type and editing does not start.
TEST(SaveLoadScreenPlay, AFullSlotAsksAndYesWritesWithoutMemoEditing) {
  SystemFolder dir;
  WriteSlotFile(0, {true, false, "残すメモ", 1});
  COuterSceneTable::Add(SystemScreenRows());
  bool asked = false, editing = true;
  int money = 0;
  std::string memo;
  gametest::RunWithGame([&](CGameMain& game) {
    game.GetMainGameScreen()->GetPlayData()->SetInt(pd::kMoney, 777);
    CSaveLoadScene* screen = Enter(game, OuterSceneType::kSave);
    ASSERT_NE(screen, nullptr);
    const POINT at = SlotPoint(0);
    gametest::Click(game, at.x, at.y);
    asked = screen->GetDialog().IsOpen() && screen->GetDialog().GetKind() == CSaveLoadScene::kOverwriteDialog;
    for (int i = 0; i < 12; ++i) gametest::Frame(game);
    // The yes button of the question, at (372, 306).
    gametest::Click(game, 272 + 100, 288 + 18);
    editing = screen->IsEditingMemo();
    money = screen->GetSlot(0).GetPlayData()->GetInt(pd::kMoney);
    memo = screen->GetSlot(0).m_Memo;
  });
  EXPECT_TRUE(asked);
  EXPECT_FALSE(editing);
  EXPECT_EQ(money, 777);
  EXPECT_EQ(memo, "残すメモ") << "the slot keeps its memo";
}

// Reads digits by colour: each digit's cell in the sample sheet has its own, so one pixel tells
// which digit was drawn at a place.
TEST(SaveLoadScreenPlay, SlotsDrawTheirCalendarAndMoney) {
  SystemFolder dir;
  WriteSlotFile(0, {true, false, "", 0, 2, 1});        // year 2, month 1: shown as year 1
  WriteSlotFile(1, {true, false, "", 9999999, 10, 4});  // seven money digits, year 10
  WriteBytes(dir.Path() + "/save/save01.bmp", "damaged picture");
  COuterSceneTable::Add(SystemScreenRows());
  auto cell = [](int digit) { return sampledata::SystemCellColour(digit); };
  std::vector<uint32_t> seen;
  uint32_t damagedThumbnail = 0xDEADBEEFu;
  bool damaged = false;
  LogCapture log;
  gametest::RunWithGame([&](CGameMain& game) {
    CSaveLoadScene* screen = Enter(game, OuterSceneType::kLoad);
    ASSERT_NE(screen, nullptr);
    gametest::Frame(game);
    // One pixel in from the given corner, to land inside the cell.
    auto at = [&](int x, int y) { return gametest::FramePixel(game, x + 1, y + 1); };
    // Slot 1 (top left): year ones '1', no tens; money a single 0.
    seen = {at(249, 135), at(330, 248), at(132, 96), at(149, 98)};
    // A number with one digit leaves its tens place empty, with no leading zero. The checks below
    // therefore rule out the digit cells.
    const uint32_t noTens = at(235, 133), noMoneyTens = at(316, 251);
    EXPECT_NE(noTens, cell(0));
    EXPECT_NE(noTens, cell(1));
    EXPECT_NE(noMoneyTens, cell(0));
    // Slot 2 (bottom left): money in seven places, year 10 in two.
    seen.push_back(at(246, 252 + 253));
    // The places of the money are 14 pixels apart, with the ones at x 330 and the tens at 316, so
    // the seventh is at 330 - 6 * 14 = 246. It must show the first 9 of 9999999.
    seen.push_back(at(235, 386));
    damaged = screen->IsThumbnailDamaged(0);
    damagedThumbnail = at(20 + 100, 122 + 10);
  });
  const std::vector<uint32_t> expected = {cell(1), cell(0), cell(0), cell(1), cell(9), cell(1)};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(damaged);
  EXPECT_TRUE(Logged(log, "save01.bmp"));
  EXPECT_NE(damagedThumbnail, 0xDEADBEEFu) << "the screen still draws";
}

}  // namespace

namespace {

// Plays both halves through clicks: the first run saves and types a memo, and the second, a
// separate run in the same folder, loads that slot. The three figures are set to values that a
// fresh game would not hold together.
TEST(SaveLoadScreenPlay, ASavedGameLoadsBackAfterARestart) {
  SystemFolder dir;
  COuterSceneTable::Add(SystemScreenRows());
  gametest::RunWithGame([&](CGameMain& game) {
    CPlayData& data = *game.GetMainGameScreen()->GetPlayData();
    data.SetInt(pd::kWeek, 2);  // week 2
    data.SetInt(pd::kMoney, 4242);
    data.SetInt(pd::kFriendExperience, 333);
    CSaveLoadScene* screen = Enter(game, OuterSceneType::kSave);
    ASSERT_NE(screen, nullptr);
    const POINT at = SlotPoint(0);
    gametest::Click(game, at.x, at.y);
    platform::testing::InjectImeCommit(CAppManager::GetHWnd(), u8"二週目");
    gametest::Frame(game);
    gametest::Tap(game, 0x1B);  // Escape ends the edit and keeps the text
    gametest::Frame(game);
  });
  // A new run of the game: everything comes from the files.
  bool thumbnailShown = false;
  uint32_t thumbnail = 0xDEADBEEFu;
  std::string memo;
  int week = 0, money = 0, relation = 0;
  gametest::RunWithGame([&](CGameMain& game) {
    // Done before the load, so that the figures read after it have come from the slot.
    game.GetMainGameScreen()->Reset();
    CSaveLoadScene* screen = Enter(game, OuterSceneType::kLoad);
    ASSERT_NE(screen, nullptr);
    gametest::Frame(game);
    memo = screen->GetSlot(0).m_Memo;
    thumbnailShown = !screen->IsThumbnailDamaged(0);
    thumbnail = gametest::FramePixel(game, 20 + 100, 122 + 75);
    const POINT at = SlotPoint(0);
    gametest::Click(game, at.x, at.y);
    // A click on a slot starts a scene change that takes some frames; the play data is read once
    // the main game has arrived.
    ASSERT_TRUE(gametest::FramesUntil(game, OuterSceneType::kMainGame));
    CPlayData& data = *game.GetMainGameScreen()->GetPlayData();
    week = data.GetInt(pd::kWeek);
    money = data.GetInt(pd::kMoney);
    relation = data.GetInt(pd::kFriendExperience);
  });
  EXPECT_EQ(memo, "二週目");
  EXPECT_TRUE(thumbnailShown);
  EXPECT_EQ(thumbnail, 0u) << "the main game screen's picture, black until the week cycle draws";
  EXPECT_EQ(week, 2);
  EXPECT_EQ(money, 4242);
  EXPECT_EQ(relation, 333);
}

}  // namespace

namespace {

// Follows one slide from page 0 to page 3. The page button changes over at once, while the pages
// themselves need frames to reach their ends.
TEST(SaveLoadScreen, PagesSlideOutAndInToTheirEnds) {
  SystemFolder dir;
  SaveLoadHost h(OuterSceneType::kLoad);
  CSaveLoadScene* screen = h.Screen();
  ASSERT_NE(screen, nullptr);
  screen->SlideToPage(0);
  EXPECT_EQ(screen->GetPageState(0), CSaveLoadScene::kShown) << "the page already shown stays";
  screen->SlideToPage(3);
  EXPECT_EQ(screen->GetPageState(0), CSaveLoadScene::kSlidingOut);
  EXPECT_EQ(screen->GetPageState(3), CSaveLoadScene::kSlidingIn);
  EXPECT_TRUE(screen->GetPageButton(3).IsOn());
  EXPECT_FALSE(screen->GetPageButton(0).IsOn());
  // Five steps stop the slide between its ends, 0 and 800, which is where a second choice of the
  // same page could wrongly start it again.
  h.host.Step(5);
  const int midway = screen->GetPageSlide(3);
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 800);
  screen->SlideToPage(3);
  EXPECT_EQ(screen->GetPageSlide(3), midway) << "choosing the page sliding in changes nothing";
  // With the five before, 25 steps, enough for both pages to come to rest.
  h.host.Step(20);
  EXPECT_EQ(screen->GetPageState(3), CSaveLoadScene::kShown);
  EXPECT_EQ(screen->GetPageState(0), CSaveLoadScene::kHidden);
  EXPECT_EQ(screen->GetMemoBox(0).GetPosition().x, 800) << "a hidden page's memos are off the screen";
  // Slot 13 is on page 13 / 4 = 3, and its remainder of 1 puts it at the bottom left.
  EXPECT_EQ(screen->GetMemoBox(13).GetPosition().x, 20);  // bottom left
  EXPECT_EQ(screen->GetMemoBox(13).GetPosition().y, 555);
}

// Each memo shows on its page when the page comes into view, by sliding or at once, and a memo
// edited there is the one written and shown again.
TEST(SaveLoadScreen, MemosShowOnThePagesThatComeIntoView) {
  SystemFolder dir;
  WriteSlotFile(1, {true, false, "一ページ目", 10});
  WriteSlotFile(13, {true, false, "四ページ目", 20});
  WriteSlotFile(35, {true, false, "九ページ目", 30});
  SaveLoadHost h(OuterSceneType::kSave);
  CSaveLoadScene* screen = h.Screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetMemoBox(1).GetText(), "一ページ目");
  EXPECT_EQ(screen->GetMemoBox(1).GetPosition().y, 555);
  screen->SlideToPage(3);
  // Lets the slide finish, since the memo's resting place is checked next.
  h.host.Step(25);
  ASSERT_EQ(screen->GetPageState(3), CSaveLoadScene::kShown);
  EXPECT_EQ(screen->GetMemoBox(13).GetText(), "四ページ目");
  EXPECT_EQ(screen->GetMemoBox(13).GetPosition().x, 20);
  EXPECT_EQ(screen->GetSlot(13).GetPlayData()->GetInt(pd::kMoney), 20);

  // Changes the page without a slide, so the checks follow with no steps between: the new memo is
  // in place and the old page's memo is already off the screen.
  screen->ShowPage(8);
  EXPECT_EQ(screen->GetMemoBox(35).GetText(), "九ページ目");
  EXPECT_EQ(screen->GetMemoBox(35).GetPosition().x, 425);
  EXPECT_EQ(screen->GetMemoBox(13).GetPosition().x, 800);
  // Slot 35 has the remainder 3, the bottom right of its page. The edit is finished by a direct
  // call, with no click or key.
  screen->StartMemoEdit(35);
  screen->GetMemoBox(35).SetText("書き換えたメモ");
  screen->FinishMemoEdit();
  EXPECT_EQ(screen->GetSlot(35).m_Memo, "書き換えたメモ");
  CSaveData back;
  ASSERT_TRUE(back.Load("save\\save36.sav"));
  EXPECT_EQ(back.m_Memo, "書き換えたメモ");
  // Writing a memo again must keep the slot's own play data: 30, and not the money of the game now
  // running.
  EXPECT_EQ(back.GetPlayData()->GetInt(pd::kMoney), 30);
}

}  // namespace

namespace {

// The flags follow the order of the tabs: save, load, picture gallery, replay gallery, music room,
// options. The rules add up. In the last case the clear-data mode turns off the five other tabs
// and the lack of a running game turns off the save tab as well, so none is left.
TEST(SaveLoadScreen, TheTabBarFollowsTheRunningGameTheReplayAndTheMode) {
  struct Case {
    OuterSceneType type;
    int users;
    bool replay;
    std::vector<bool> disabled;
    int on;
  } cases[] = {
      {OuterSceneType::kLoad, 0, false, {true, false, false, false, false, false}, 1},
      {OuterSceneType::kSave, 1, false, {false, false, false, false, false, false}, 0},
      {OuterSceneType::kLoad, 1, true, {true, true, true, true, true, false}, 1},
      {OuterSceneType::kLoadClearData, 1, false, {true, false, true, true, true, true}, 1},
      {OuterSceneType::kSaveClearData, 0, false, {true, true, true, true, true, true}, 0},
  };
  for (const Case& c : cases) {
    SystemFolder dir;
    COuterSceneTable::Add(SystemScreenRows());
    CHeadlessGame host;
    // One user of the main screen is what makes a game count as running here.
    if (c.users != 0) host.Game().AddMainScreenUser();
    if (c.replay) host.Game().BeginReplay();
    host.Game().ChangeScene(c.type, kNoTransition);
    host.Step(2);
    auto* screen = gametest::CurrentScene<CSaveLoadScene>(host.Game());
    ASSERT_NE(screen, nullptr);
    std::vector<bool> disabled;
    for (int tab = 0; tab < CSystemTabBar::kTabCount; ++tab) disabled.push_back(screen->GetTabBar().GetTab(tab).IsDisabled());
    EXPECT_EQ(disabled, c.disabled) << ToSceneId(c.type) << " users " << c.users << " replay " << c.replay;
    // The screen's own tab stays lit even when it is disabled, as the save tab is in the last
    // case.
    EXPECT_TRUE(screen->GetTabBar().GetTab(c.on).IsOn());
  }
}

}  // namespace

namespace {

// A 200 x 150 picture of one colour, as a thumbnail file holds it (24 bits, bottom up).
std::string FlatBmp(uint32_t rgb) {
  // A row is 600 bytes, already a multiple of four, so it needs none of the padding that the
  // format asks for otherwise.
  const int width = 200, height = 150, row = width * 3;
  // The pixels begin after 14 bytes of file header and 40 of picture header, which makes 54 +
  // 90000 = 90054 bytes.
  const uint32_t pixels = static_cast<uint32_t>(row * height), size = 54 + pixels;
  // Header fields not set below stay zero, and zero in the compression field means plain pixels.
  std::string bytes(size, '\0');
  // Stores the number with its lowest byte first, as the format wants it on every host.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, pixels);
  // Each pixel is stored as blue, green, red, so 0x3366CC becomes the bytes CC, 66, 33.
  for (uint32_t i = 0; i < pixels; i += 3) {
    bytes[54 + i] = static_cast<char>(rgb & 0xFF);
    bytes[54 + i + 1] = static_cast<char>(rgb >> 8 & 0xFF);
    bytes[54 + i + 2] = static_cast<char>(rgb >> 16 & 0xFF);
  }
  return bytes;
}

// A slot's picture names its save. A kill after the picture of a new save is written and
// before its save is (here: the old save's file put back) leaves a picture the old save does not
// take as its own, which the slot says; a memo written again keeps the pair, and a picture from
// before pictures named their saves still belongs to its slot.
TEST(SaveLoadScreen, ASaveAndItsPictureStayOneAcrossAKillBetweenThem) {
  SystemFolder dir;
  const std::string save = dir.Path() + "/save/save01.sav", picture = dir.Path() + "/save/save01.bmp";
  std::string firstSave, firstPicture;
  {
    SaveLoadHost h(OuterSceneType::kSave);
    CSaveLoadScene* screen = h.Screen();
    ASSERT_NE(screen, nullptr);
    h.host.PlayData().SetInt(pd::kMoney, 100);
    ASSERT_TRUE(screen->WriteSlot(0));
    // Written again through ResaveSlot, which changes the save but not its picture. The second
    // case then shows that the pair holds although the save's bytes have changed since the picture
    // was taken.
    screen->GetSlot(0).m_Memo = "あとで書いたメモ";
    ASSERT_TRUE(screen->ResaveSlot(0));
    firstSave = ReadBytes(save);
    firstPicture = ReadBytes(picture);
    // A second save into the same slot gives another save with another picture; the first pair
    // lives on in the two strings.
    h.host.PlayData().SetInt(pd::kMoney, 200);
    ASSERT_TRUE(screen->WriteSlot(0));
  }
  // If the two pictures were the same, the third case could not tell them apart and would prove
  // nothing.
  ASSERT_NE(ReadBytes(picture), firstPicture);
  WriteSlotFile(1, {true, false, "", 5});
  WriteBytes(dir.Path() + "/save/save02.bmp", FlatBmp(0x3366CC));  // written before pictures named saves

  struct Case {
    const char* what;
    std::string saveBytes, pictureBytes;
    bool paired;
  } cases[] = {
      {"the new save with its picture", ReadBytes(save), ReadBytes(picture), true},
      {"the old save (its memo written again) with its own picture", firstSave, firstPicture, true},
      {"the old save with the new save's picture", firstSave, ReadBytes(picture), false},
  };
  for (const Case& c : cases) {
    // Both files are in place before the host is made, because the screen reads its slots on
    // entry.
    WriteBytes(save, c.saveBytes);
    WriteBytes(picture, c.pictureBytes);
    LogCapture log;
    SaveLoadHost h(OuterSceneType::kLoad);
    CSaveLoadScene* screen = h.Screen();
    ASSERT_NE(screen, nullptr);
    screen->Draw();
    EXPECT_EQ(!screen->IsThumbnailDamaged(0), c.paired) << c.what;
    EXPECT_EQ(screen->GetSlotNote(0) == nullptr, c.paired) << c.what;
    EXPECT_EQ(Logged(log, "サムネイルがこのセーブのものではありません <save\\save01.bmp>"), !c.paired) << c.what;
    EXPECT_FALSE(screen->IsThumbnailDamaged(1)) << "an unnamed picture is its slot's";
    // A picture that does not match takes nothing from the save, which can still be chosen.
    EXPECT_TRUE(screen->IsSlotActive(0)) << "the save itself loads";
  }
}

// Killed saves leave temporaries in save\; the next start clears them, and only them.
TEST(SaveLoadScreen, TheStartClearsTemporariesThatKilledSavesLeft) {
  SystemFolder dir;
  const std::string folder = dir.Path() + "/save/";
  const std::vector<std::string> stale = {"save01.sav.a1B2c3.tmp", "save01.bmp.pictur.tmp",
                                          "save01.bmp.pictur.tmp.Zz9yX8.tmp", "cfg.sav.000000.tmp"};
  const std::vector<std::string> kept = {"save01.sav", "notes.tmp", "save02.sav.damaged", "x.toolong.tmp"};
  for (const std::string& name : stale) WriteBytes(folder + name, "stale");
  for (const std::string& name : kept) WriteBytes(folder + name, "kept");
  { CHeadlessGame host; }
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
}

// A damaged save says so on its slot and shows what can still be read of it (its picture); it
// is written over only after the overwrite question, even with the questions turned off, and
// its file is kept aside when it is.
TEST(SaveLoadScreenPlay, ADamagedSlotSaysSoShowsItsPictureAndAsksBeforeItGoes) {
  SystemFolder dir;
  WriteBytes(dir.Path() + "/save/save01.sav", "not a save at all");
  WriteBytes(dir.Path() + "/save/save01.bmp", FlatBmp(0x3366CC));
  WriteSlotFile(1, {true, false, "", 0});
  WriteBytes(dir.Path() + "/save/save02.bmp", "damaged picture");
  COuterSceneTable::Add(SystemScreenRows());
  // The notes are kept as pointers and compared as text after the run.
  const char* notes[3] = {};
  uint32_t thumbnail = 0, emptyPicture = 0;
  bool asked = false;
  int dialogKind = -1;
  gametest::RunWithGame([&](CGameMain& game) {
    // Turns the questions off; an ordinary overwrite would now go through unasked, so a dialog
    // here is due to the damage.
    game.GetConfig()->m_Confirm = 0;
    CSaveLoadScene* screen = Enter(game, OuterSceneType::kSave);
    ASSERT_NE(screen, nullptr);
    gametest::Frame(game);
    for (int slot = 0; slot < 3; ++slot) notes[slot] = screen->GetSlotNote(slot);
    // The mask drops the top byte and leaves the colour alone. The pictures of the left column
    // begin at (20, 122) and (20, 374), and each point lies well inside one.
    thumbnail = gametest::FramePixel(game, 20 + 100, 122 + 120) & 0xFFFFFFu;
    emptyPicture = gametest::FramePixel(game, 20 + 100, 374 + 120) & 0xFFFFFFu;  // slot 2, unreadable picture
    const POINT at = SlotPoint(0);
    gametest::Click(game, at.x, at.y);
    asked = screen->GetDialog().IsOpen();
    dialogKind = screen->GetDialog().GetKind();
  });
  EXPECT_STREQ(notes[0], CSaveLoadScene::kDamagedSaveNote);
  EXPECT_STREQ(notes[1], CSaveLoadScene::kDamagedThumbnailNote);
  EXPECT_EQ(notes[2], nullptr) << "an empty slot has nothing to say";
  EXPECT_EQ(thumbnail, 0x3366CCu) << "the damaged save's picture is shown";
  EXPECT_NE(emptyPicture, 0x3366CCu);
  EXPECT_TRUE(asked);
  EXPECT_EQ(dialogKind, CSaveLoadScene::kOverwriteDialog);
  EXPECT_EQ(ReadBytes(dir.Path() + "/save/save01.sav"), "not a save at all") << "nothing written before the answer";
}

// The log as the program keeps it: each line also goes into a file, and the file layer's calls
// that write it leave their own answer as the thread's last error.
class FileLog : public LogCapture {
 public:
  // The line is captured first and written to the file after that. A new CWin32File is opened for
  // each line, under a name relative to the current directory.
  void Print(const char* line) override {
    LogCapture::Print(line);
    CWin32File file;
    if (file.OpenWrite("log.txt", false)) file.Write(line, static_cast<uint32_t>(std::strlen(line)));
  }
};

// The week's screen, but one that makes a platform call after taking its picture, as releasing
// the copies it drew with may: the call succeeds and leaves success as the thread's last error.
class ScreenCallingOnAfterItsPicture : public CWeekMainScreen {
 public:
  using CWeekMainScreen::CWeekMainScreen;
  ScreenshotResult SaveScreenshot(const std::string& path) override {
    // The result is fixed before the extra call and returned unchanged, so the thread's last error
    // is the one thing that differs from the ordinary screen. Code that looked at that error to
    // learn why the picture failed would be misled by it.
    const ScreenshotResult result = CWeekMainScreen::SaveScreenshot(path);
    if (HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr)) CloseHandle(event);
    return result;
  }
};

// Has the form SetScreenMaker takes, so the test can put its own screen in place of the usual one.
std::unique_ptr<CMainGameScreen> MakeScreenCallingOn(CGameMain* game, int replay) {
  return std::make_unique<ScreenCallingOnAfterItsPicture>(game, replay);
}

// The screen's picture is taken into a scratch file that is renamed into place; an I/O error on
// that rename (the slot save's first) is a thumbnail that could not be written, not a picture
// missing, whatever the screen called after it: the slot stays as it was (its save and its
// picture) and the player is told.
TEST(SaveLoadScreenPlay, AThumbnailWhoseScratchCannotBeRenamedLeavesTheSlotAndTellsThePlayer) {
  // The same failure is run with the usual screen and with the one that makes another call, and
  // both must end alike.
  for (const bool callsOn : {false, true}) {
    SCOPED_TRACE(callsOn ? "a platform call after the picture" : "the picture last");
    SystemFolder dir;
    WriteSlotFile(0, {true, false, "まえのメモ", 1000});
    WriteBytes(dir.Path() + "/save/save01.bmp", FlatBmp(0x3366CC));
    const std::string save = ReadBytes(dir.Path() + "/save/save01.sav");
    const std::string picture = ReadBytes(dir.Path() + "/save/save01.bmp");
    // The screen maker is chosen next, before the run starts, because the run builds its main
    // screen from it.
    COuterSceneTable::Add(SystemScreenRows());
    if (callsOn)
      CMainGameScreen::SetScreenMaker(MakeScreenCallingOn);
    else
      InstallMainGameScreen();
    bool written = true, told = false;
    std::string memo;
    int money = 0;
    FileLog log;
    gametest::RunWithGame([&](CGameMain& game) {
      // Another figure than the slot's 1000, so a slot that took in the running game would show 5.
      game.GetMainGameScreen()->GetPlayData()->SetInt(pd::kMoney, 5);
      CSaveLoadScene* screen = Enter(game, OuterSceneType::kSave);
      ASSERT_NE(screen, nullptr);
      gametest::Frame(game);
      // Set after the screen has been entered and drawn, so that the first rename to come is the
      // slot write's own and not one made earlier.
      platform::testing::FailOneIoStep(platform::IoStep::kRename, 1);
      written = screen->WriteSlot(0);
      // Ends the injected failure at once, so that it cannot reach a later rename.
      platform::testing::ResetIoSteps();
      told = screen->GetDialog().IsOpen() && screen->GetDialog().GetKind() == CSaveLoadScene::kWriteFailedDialog;
      memo = screen->GetSlot(0).m_Memo;
      money = screen->GetSlot(0).GetPlayData()->GetInt(pd::kMoney);
    });
    // The maker is shared by the whole process; without this, the next round or another test would
    // start with this one's screen.
    CMainGameScreen::SetScreenMaker(nullptr);
    EXPECT_FALSE(written);
    EXPECT_TRUE(told);
    EXPECT_TRUE(Logged(log, "サムネイルを書き込めません <save\\save01.bmp>"));
    EXPECT_EQ(memo, "まえのメモ");
    EXPECT_EQ(money, 1000);
    // Bytes are compared for the save and the picture both, since a half-undone write could leave
    // one new and one old.
    EXPECT_EQ(ReadBytes(dir.Path() + "/save/save01.sav"), save);
    EXPECT_EQ(ReadBytes(dir.Path() + "/save/save01.bmp"), picture) << "no black picture in its place";
  }
}

}  // namespace
