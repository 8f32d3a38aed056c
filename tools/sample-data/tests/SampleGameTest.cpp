// The sample data as a whole game: every file a screen opens is there, every event the game
// asks for is in the event table, and the tables, scripts and the files they name read back
// through the game's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/File.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/graphics/picture/ImageFile.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ParamBlock.h"
#include "game/week/events/EventTable.h"
#include "game/week/home/RatHomeScreen.h"
#include "game/week/hub/BellShopScreen.h"
#include "game/week/month/LetterTable.h"
#include "tools/sample-data/lib/SampleHub.h"
#include "tools/sample-data/lib/SampleMonth.h"
#include "tools/sample-data/tests/SampleInventory.h"

namespace {

using namespace sampleinventory;

std::string Read(const std::string& path) {
  CFile file;
  if (!file.Open(path.c_str())) return {};
  std::string out(static_cast<size_t>(file.GetSize()), '\0');
  if (!out.empty() && file.Read(out.data(), 1, static_cast<unsigned int>(out.size())) != out.size()) return {};
  return out;
}

// What a file of that kind must begin with; "" when it is a plain text table.
std::string Magic(const std::string& path) {
  if (EndsWith(path, ".bmp")) return "BM";
  if (EndsWith(path, ".ogg")) return "OggS";
  return "";
}

// "" when the file is there in its kind, else why not.
std::string Check(const std::string& path) {
  const std::string bytes = Read(path);
  if (bytes.empty()) return path + " is missing or empty";
  const std::string magic = Magic(path);
  if (bytes.compare(0, magic.size(), magic) != 0) return path + " is not a " + magic + " file";
  return "";
}

// The (category, number) pairs the flow, the month's screens, the hub and home ask for.
const std::vector<std::pair<int, int>> kAskedPairs = [] {
  std::vector<std::pair<int, int>> pairs = {
      {0, 0},  {0, 1},  {3, 0},  {4, 0},  {5, 0},  {22, 0}, {23, 1}, {24, 0}, {25, 0}, {49, 0},
      {50, 0}, {51, 0}, {51, 1}, {52, 0}, {53, 0}, {60, 0}, {17, 0}, {17, 1}, {18, 0}, {21, 0}, {48, 0}};
  for (int n = 0; n <= 5; ++n) pairs.push_back({1, n});                           // the report's phases
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 13}) pairs.push_back({2, n});     // happenings, friends' help
  for (int n = 0; n <= 4; ++n) pairs.push_back({6, n});                           // work, alone or with a friend
  for (int n = 1; n <= 8; ++n) pairs.push_back({7, n});                           // time with a friend
  for (int n = 1; n <= 4; ++n) pairs.push_back({11, n});                          // help visits
  for (int n = 0; n <= 3; ++n) pairs.push_back({15, n});                          // training
  for (int n = 0; n <= 2; ++n) pairs.push_back({26, n});                          // housework
  for (int n = 0; n <= 17; ++n) pairs.push_back({28, n});                         // outings
  for (int n = 0; n <= 5; ++n) pairs.push_back({41, n});                          // play in the room
  for (int n = 0; n <= 1; ++n) pairs.push_back({46, n});                          // rest
  return pairs;
}();

// In the set the build wrote with the tool, which these tests only read.
class SampleGame : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_SAMPLE_GAME);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST_F(SampleGame, EveryFileAScreenOpensIsThere) {
  for (const auto& [screen, paths] : ScreenInventory()) {
    SCOPED_TRACE(screen);
    for (const std::string& path : paths) EXPECT_EQ(Check(path), "");
  }
  for (const std::string& path : NumberedInventory()) EXPECT_EQ(Check(path), "");
}

TEST_F(SampleGame, EveryPairTheGameAsksForHasAnEventAndEveryEventItsScript) {
  LogCapture log;
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  std::set<std::pair<int, int>> defined;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const EventRecord& r = *table.GetRecord(i);
    defined.insert({r.category, r.number});
    CAdvCommandControl script;
    EXPECT_TRUE(script.LoadScript(r.scriptPath.c_str())) << r.id << " " << r.scriptPath;
    for (const EventChoice& choice : r.choices) EXPECT_EQ(Check(choice.picture), "") << r.id;
  }
  for (const auto& pair : kAskedPairs)
    EXPECT_TRUE(defined.count(pair)) << "no event (" << pair.first << ", " << pair.second << ")";
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SampleGame, EveryFileAnEventScriptNamesIsThere) {
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  std::set<std::string> scripts;
  for (size_t i = 0; i < table.GetCount(); ++i) scripts.insert(table.GetRecord(i)->scriptPath);
  scripts.insert("scr\\category_000\\sc_000_003.txt");
  for (const std::string& path : scripts) {
    CAdvCommandControl script;
    if (!script.LoadScript(path.c_str())) continue;  // told by the test above
    for (const std::string& file : FilesAScriptOpens(script)) EXPECT_EQ(Check(file), "") << "named by " << path;
  }
}

TEST_F(SampleGame, TheLetterTableNamesLettersOfTheEventTableWithTheirPicturesAndVoices) {
  LogCapture log;
  CEventTable events;
  ASSERT_TRUE(events.Load("cfg\\event.csv"));
  std::set<std::string> letterScripts;
  for (size_t i = 0; i < events.GetCount(); ++i) {
    const EventRecord& r = *events.GetRecord(i);
    if (r.category == 23 && r.number == 1) letterScripts.insert(r.scriptPath);
  }
  CLetterTable letters;
  ASSERT_TRUE(letters.Load("cfg\\letter.csv"));
  ASSERT_GT(letters.GetCount(), 0u);
  for (const LetterRecord& letter : letters.GetRecords()) {
    EXPECT_TRUE(letterScripts.count(letter.key)) << letter.key;
    if (!letter.picture.empty()) {
      EXPECT_EQ(Check(letter.picture), "");
    }
    for (const std::string& voice : letter.voices) {
      if (voice.empty()) continue;  // an empty cell names one empty voice
      EXPECT_EQ(Check(voice), "");
    }
  }
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// Read as the hint window reads them (spaces, tabs and commas each end a field): a picture, an
// event, a sort key and a voice on every row, and the pictures and voices are there.
TEST_F(SampleGame, TheHintListsGiveEachRowAPictureAnEventAKeyAndAVoice) {
  for (int n = 1; n <= 6; ++n) {
    const std::string path = Numbered("cfg\\hint%d.txt", n);
    SCOPED_TRACE(path);
    CCsvReader reader;
    ASSERT_TRUE(reader.LoadFile(path.c_str()));
    std::string fields[4];
    int rows = 0;
    while (reader.ReadFields(4, fields)) {
      ++rows;
      EXPECT_EQ(Check("obj\\" + fields[0] + ".bmp"), "");
      for (const std::string& number : {fields[1], fields[2]}) {
        EXPECT_FALSE(number.empty()) << fields[0];
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << fields[0] << ": " << number;
      }
      EXPECT_EQ(Check("hint_voice\\" + fields[3] + ".ogg"), "") << fields[0];
    }
    EXPECT_GT(rows, 0);
  }
}

TEST_F(SampleGame, TheBackgroundListsNameTheSampleBackgrounds) {
  ReloadBackgroundTables();
  EXPECT_EQ(ClassifyBackgroundPlace("bg\\bg02.bmp"), 2);
  EXPECT_EQ(ClassifyBackgroundPlace("bg\\bg01.bmp"), 1);
  EXPECT_TRUE(CSuperimposeTable::Contains("sc\\sc01.bmp"));
  for (const char* picture : {"bg\\bg01.bmp", "bg\\bg02.bmp", "sc\\sc01.bmp"}) EXPECT_EQ(Check(picture), "");
}

}  // namespace

namespace {

class SampleStory : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    ASSERT_TRUE(table_.Load("cfg\\event.csv"));
    table_.SeedRandom(5);
  }
  const EventRecord* Find(int year, int month, int week, int category, int number) {
    params_.m_Year = year;
    params_.m_Month = month;
    params_.m_Week = week;
    return table_.FindEvent(params_, category, number);
  }

  CEventTable table_;
  CParamBlock params_;
};

TEST_F(SampleStory, ANewGameOpensWithThePrologueWhichLeadsIntoTheShopsOpening) {
  const EventRecord* prologue = Find(0, 0, 0, 0, 0);
  ASSERT_NE(prologue, nullptr);
  EXPECT_EQ(prologue->scriptPath, "scr\\category_000\\sc_000_000.txt");
  ASSERT_EQ(prologue->continuation, kContinueJump);
  const EventRecord* opening = table_.FindById(prologue->jumpTarget);
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(opening->scriptPath, "scr\\category_000\\sc_000_002.txt");
}

TEST_F(SampleStory, EveryMonthOfThePlayFindsItsEventsAndOnlyJuneEndsIt) {
  // Asked in every month or every week of the three months the sample game lasts.
  const std::pair<int, int> monthly[] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {3, 0},  {4, 0},
                                         {22, 0}, {24, 4}, {25, 0}, {49, 0}, {50, 4}, {60, 0}};
  for (int month = 4; month <= 6; ++month) {
    for (int week = 1; week <= 4; ++week) {
      for (const auto& [category, number] : monthly)
        EXPECT_NE(Find(1, month, week, category, number), nullptr)
            << "month " << month << " week " << week << " (" << category << ", " << number << ")";
    }
    EXPECT_EQ(Find(1, month, 4, 51, 0) != nullptr, month == 6) << "month " << month;
  }
  // The first week of a month opens with its own event, and says its own lines.
  const EventRecord* first = Find(1, 5, 1, 4, 0);
  const EventRecord* later = Find(1, 5, 2, 4, 0);
  ASSERT_TRUE(first != nullptr && later != nullptr);
  EXPECT_NE(first->id, later->id);
  EXPECT_NE(first->scriptPath, later->scriptPath);
}

}  // namespace

namespace {

TEST_F(SampleStory, TheBigWorkAndTheSpecialTrainingComeOnceNotInsteadOfEveryWorkOrTraining) {
  // While such an event qualifies, the hub plays it in place of every work or training.
  struct Case {
    int category, number, id;
    void (*reach)(CParamBlock&);
  } cases[] = {
      {6, 4, 6004, [](CParamBlock& p) { p.m_TotalPoints = 60; }},  // the first rank
      {15, 5, 15005, [](CParamBlock& p) { p.m_JobValue = 100; }},  // the second training level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    params_ = CParamBlock();
    EXPECT_EQ(Find(1, 4, 2, c.category, c.number), nullptr) << "not at the start";
    c.reach(params_);
    const EventRecord* once = Find(1, 4, 2, c.category, c.number);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->id, c.id);
    params_.MarkEventSeen(c.id);
    EXPECT_EQ(Find(1, 4, 3, c.category, c.number), nullptr) << "and never again";
  }
}

}  // namespace

namespace {

// A picture of the set as the game decodes it.
class Picture {
 public:
  explicit Picture(const char* path) { m_Open = m_File.Open(path); }
  bool IsOpen() const { return m_Open; }
  int Width() { return m_File.GetSize().cx; }
  int Height() { return m_File.GetSize().cy; }
  // 0x00RRGGBB, y from the top.
  uint32_t Pixel(int x, int y) {
    const int bytes = m_File.GetBitCount() / 8;
    const uint8_t* p = m_File.GetBits() + static_cast<size_t>(Height() - 1 - y) * m_File.GetPitch() + x * bytes;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  // White or near it: the ink the captions are drawn in (the cells' and panels' light borders are
  // greyer).
  bool Ink(int x, int y) {
    const uint32_t p = Pixel(x, y);
    return (p >> 16 & 255) >= 0xF4 && (p >> 8 & 255) >= 0xF4 && (p & 255) >= 0xF4;
  }
  // The rows of the rectangle that hold ink: how tall the writing in it is (0 for none).
  int InkHeight(int left, int top, int right, int bottom) {
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Ink(x, y)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return first < 0 ? 0 : last - first + 1;
  }
  std::vector<bool> InkMask(int left, int top, int right, int bottom) {
    std::vector<bool> mask;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) mask.push_back(Ink(x, y));
    return mask;
  }
  // Where anything is written on a bordered cell, in any colour: the box around its pixels well
  // away from the cell's shade (taken inside its top-left corner), the border left out; relative
  // to the cell, {left, top, right, bottom}, all -1 when nothing is written.
  std::array<int, 4> WritingBox(int left, int top, int right, int bottom) {
    const uint32_t shade = Pixel(left + 3, top + 3);
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = top + 1; y < bottom - 1; ++y)
      for (int x = left + 1; x < right - 1; ++x) {
        const uint32_t p = Pixel(x, y);
        int away = 0;
        for (int shift = 0; shift <= 16; shift += 8)
          away += std::abs(static_cast<int>(p >> shift & 255) - static_cast<int>(shade >> shift & 255));
        if (away <= 96) continue;
        const int cx = x - left, cy = y - top;
        if (box[0] < 0) box = {cx, cy, cx, cy};
        box = {std::min(box[0], cx), std::min(box[1], cy), std::max(box[2], cx), std::max(box[3], cy)};
      }
    return box;
  }

 private:
  CImageFile m_File;
  bool m_Open = false;
};

// Written large enough to read on the screen: the small built-in letters are 7 pixels tall.
constexpr int kReadableHeight = 12;

TEST_F(SampleGame, TheDigitSheetShowsEachFigureInsideTheCellTheGameCuts) {
  // The report, the food sending, the shop and the help pages cut 14 equal cells from one row.
  Picture sheet("obj\\p001_000.bmp");
  ASSERT_TRUE(sheet.IsOpen());
  ASSERT_EQ(sheet.Width() % 14, 0);
  const int w = sheet.Width() / 14, h = sheet.Height();
  std::vector<std::vector<bool>> figures;
  for (int cell = 0; cell < 14; ++cell) {
    SCOPED_TRACE(cell);
    const int left = cell * w;
    // The corner a frame read back tells the cell by stays plain.
    EXPECT_EQ(sheet.Pixel(left + 4, 4), sampledata::MonthDigitColour(cell));
    // The figure is readable and stays off the cell's edges, so no cut splits it.
    EXPECT_GE(sheet.InkHeight(left, 0, left + w, h), cell == 12 ? 6 : kReadableHeight);
    for (int y = 0; y < h; ++y) {
      EXPECT_FALSE(sheet.Ink(left + 1, y) || sheet.Ink(left + w - 2, y)) << "y " << y;
      if (y == 0 || y == h - 1) {
        for (int x = left; x < left + w; ++x) EXPECT_FALSE(sheet.Ink(x, y)) << "x " << x;
      }
    }
    figures.push_back(sheet.InkMask(left, 0, left + w, h));
  }
  for (size_t a = 0; a < figures.size(); ++a)
    for (size_t b = a + 1; b < figures.size(); ++b) EXPECT_NE(figures[a], figures[b]) << "cells " << a << " and " << b;
}

// A cell of a sheet placed on the screen: where it lies, from the sheet's size and its grid.
struct Placed {
  const char* sheet;
  int columns, rows;
  int x, y;
};

bool Overlap(const Placed& a, const Placed& b) {
  Picture pa(a.sheet), pb(b.sheet);
  EXPECT_TRUE(pa.IsOpen()) << a.sheet;
  EXPECT_TRUE(pb.IsOpen()) << b.sheet;
  if (!pa.IsOpen() || !pb.IsOpen()) return false;
  const int aw = pa.Width() / a.columns, ah = pa.Height() / a.rows, bw = pb.Width() / b.columns, bh = pb.Height() / b.rows;
  return a.x < b.x + bw && b.x < a.x + aw && a.y < b.y + bh && b.y < a.y + ah;
}

TEST_F(SampleGame, FiguresStayClearOfTheButtonsAndUnitsBesideThem) {
  // The food sending's amount (always four digits) between its up and down buttons.
  std::vector<Placed> buttons, amount;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {470, 163}, {500, 159}, {529, 164}, {559, 159}, {468, 222}, {499, 216}, {528, 223}, {558, 215}})
    buttons.push_back({"obj\\p000_001.bmp", 2, 5, x, y});
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{557, 184}, {527, 190}, {496, 186}, {466, 190}})
    amount.push_back({"obj\\p001_000.bmp", 14, 1, x, y});
  for (const Placed& button : buttons)
    for (const Placed& digit : amount)
      EXPECT_FALSE(Overlap(button, digit)) << "button at " << button.x << "," << button.y << ", digit at " << digit.x;
  // A save slot's calendar, fullness and money with their units (the top-left slot).
  std::vector<Placed> units, figures;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{265, 135}, {313, 137}, {345, 136}, {346, 212}, {344, 255}})
    units.push_back({"obj\\c000_010.bmp", 5, 1, x, y});
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{235, 133}, {249, 135}, {287, 134}, {299, 132}, {330, 133},
                                                             {301, 212}, {316, 208}, {331, 211}, {246, 252}, {260, 249},
                                                             {274, 247}, {288, 251}, {302, 247}, {316, 251}, {330, 248}})
    figures.push_back({"obj\\c000_009.bmp", 10, 1, x, y});
  for (const Placed& unit : units)
    for (const Placed& figure : figures)
      EXPECT_FALSE(Overlap(unit, figure)) << "unit at " << unit.x << "," << unit.y << ", figure at " << figure.x << ","
                                          << figure.y;
}

TEST_F(SampleGame, TheHomesCommandButtonsEachShowWhole) {
  // The home screen's seven command buttons where the screen draws them, from its own table: none
  // hides a border of another, and each fits the screen.
  std::vector<Placed> buttons;
  for (const CRatHomeScreen::ButtonRow& row : CRatHomeScreen::kButtons)
    buttons.push_back({row.picture, 1, 5, row.x, row.y});
  for (size_t a = 0; a < buttons.size(); ++a) {
    Picture picture(buttons[a].sheet);
    ASSERT_TRUE(picture.IsOpen()) << buttons[a].sheet;
    EXPECT_LE(buttons[a].x + picture.Width(), 800) << buttons[a].sheet;
    EXPECT_LE(buttons[a].y + picture.Height() / 5, 600) << buttons[a].sheet;
    for (size_t b = a + 1; b < buttons.size(); ++b)
      EXPECT_FALSE(Overlap(buttons[a], buttons[b])) << buttons[a].sheet << " and " << buttons[b].sheet;
  }
}

// The rows of a picture's white writing, in screen rows once the picture is placed at y.
std::pair<int, int> InkRows(Picture& picture, int left, int right, int y) {
  int first = -1, last = -1;
  for (int row = 0; row < picture.Height(); ++row)
    for (int x = left; x < right; ++x)
      if (picture.Ink(x, row)) {
        if (first < 0) first = row;
        last = row;
        break;
      }
  return {first + y, last + y};
}

TEST_F(SampleGame, TheCalendarPanelReadsItsNumeralsAndWordsOnOneLine) {
  // The numerals stand at y 7, the words' pictures at y 36, 52 and 48 (the panel's own layout).
  Picture numerals("obj\\e000_001.bmp");
  ASSERT_TRUE(numerals.IsOpen());
  const int cell = numerals.Width() / 12;
  const auto [top, bottom] = InkRows(numerals, 0, cell, 7);
  ASSERT_GE(top, 7) << "numeral 1 is written";
  const struct {
    const char* path;
    int y;
  } words[] = {{"obj\\e000_002.bmp", 36}, {"obj\\e000_003.bmp", 52}, {"obj\\e000_004.bmp", 48}};
  for (const auto& word : words) {
    SCOPED_TRACE(word.path);
    Picture picture(word.path);
    ASSERT_TRUE(picture.IsOpen());
    const auto [first, last] = InkRows(picture, 0, picture.Width(), word.y);
    ASSERT_GE(first, word.y) << "the word is written";
    // Each word's middle lies within the numerals' writing.
    EXPECT_GE((first + last) / 2, top);
    EXPECT_LE((first + last) / 2, bottom);
  }
}

TEST_F(SampleGame, EveryConfirmationAsksItsQuestionAboveItsButtons) {
  // Each kind of the dialog: its box, where the dialog puts it, and where its first button goes.
  struct Box {
    const char* path;
    int x, y, buttonY;
  } boxes[] = {
      {"obj\\b000_009.bmp", 224, 192, 288}, {"obj\\b000_010.bmp", 224, 192, 288}, {"obj\\f000_007.bmp", 224, 192, 288},
      {"obj\\p000_003.bmp", 272, 336, 424}, {"obj\\p000_004.bmp", 272, 336, 424}, {"obj\\c000_014.bmp", 224, 192, 288},
      {"obj\\s000_005.bmp", 80, 184, 296},  {"obj\\t001_000.bmp", 224, 104, 200}, {"obj\\c900_000.bmp", 224, 192, 288},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.path);
    Picture picture(box.path);
    ASSERT_TRUE(picture.IsOpen());
    EXPECT_GE(picture.InkHeight(0, 0, picture.Width(), box.buttonY - box.y), kReadableHeight);
  }
  // The answers on the buttons.
  for (const char* sheet : {"obj\\b000_011.bmp", "obj\\c000_015.bmp", "obj\\s000_006.bmp"}) {
    SCOPED_TRACE(sheet);
    Picture picture(sheet);
    ASSERT_TRUE(picture.IsOpen());
    const int w = picture.Width() / 2, h = picture.Height() / 5;
    for (int column = 0; column < 2; ++column)
      EXPECT_GE(picture.InkHeight(column * w, 0, (column + 1) * w, h), kReadableHeight) << "column " << column;
  }
}

TEST_F(SampleGame, EveryPopupItemAndQuestionIsWrittenLargeEnoughToRead) {
  // The item sheets of the hub's and the home's popups: columns x 5 states.
  struct Sheet {
    const char* path;
    int columns;
  } sheets[] = {{"obj\\h002_000.bmp", 18}, {"obj\\m001_000.bmp", 29}, {"obj\\m001_001.bmp", 2},
                {"obj\\m001_002.bmp", 2},  {"obj\\m001_003.bmp", 2},  {"obj\\h002_001.bmp", 1}};
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.path);
    Picture picture(sheet.path);
    ASSERT_TRUE(picture.IsOpen());
    const int w = picture.Width() / sheet.columns, h = picture.Height() / 5;
    std::vector<std::vector<bool>> captions;
    for (int column = 0; column < sheet.columns; ++column) {
      EXPECT_GE(picture.InkHeight(column * w, 0, (column + 1) * w, h), kReadableHeight) << "column " << column;
      captions.push_back(picture.InkMask(column * w, 0, (column + 1) * w, h));
    }
    for (size_t a = 0; a < captions.size(); ++a)
      for (size_t b = a + 1; b < captions.size(); ++b)
        EXPECT_NE(captions[a], captions[b]) << "columns " << a << " and " << b;
  }
  // The popups' panels ask or name their choice in the band above their items.
  for (int n = 16; n <= 25; ++n) {
    const std::string path = Numbered("obj\\h001_%03d.bmp", n);
    Picture picture(path.c_str());
    ASSERT_TRUE(picture.IsOpen()) << path;
    EXPECT_GE(picture.InkHeight(0, 0, picture.Width(), 48), kReadableHeight) << path;
  }
  // The home's leave question (its items begin 96 pixels down).
  Picture leave("obj\\m000_019.bmp");
  ASSERT_TRUE(leave.IsOpen());
  EXPECT_GE(leave.InkHeight(0, 0, leave.Width(), 90), kReadableHeight);
}

TEST_F(SampleGame, EveryPopupHoldsItsCloseButtonOnItsPanel) {
  // The popups with a close button: the panel, where the popup puts it, and where its close
  // button goes (on the screen).
  struct Popup {
    const char* panel;
    int x, y, closeX, closeY;
  } popups[] = {
      {"obj\\h001_017.bmp", 152, 128, 408, 384}, {"obj\\h001_018.bmp", 424, 128, 682, 312},
      {"obj\\h001_019.bmp", 176, 128, 408, 384}, {"obj\\h001_022.bmp", 32, 176, 248, 368},
      {"obj\\h001_024.bmp", 304, 176, 512, 360}, {"obj\\m000_012.bmp", 368, 160, 608, 344},
      {"obj\\m000_013.bmp", 160, 160, 408, 352}, {"obj\\m000_014.bmp", 336, 128, 592, 384},
      {"obj\\m000_015.bmp", 56, 152, 264, 336},  {"obj\\m000_016.bmp", 72, 88, 304, 376},
      {"obj\\m000_017.bmp", 352, 152, 608, 336}, {"obj\\m000_018.bmp", 304, 176, 512, 360},
      {"obj\\m000_020.bmp", 40, 210, 120, 340},
  };
  Picture close("obj\\h002_001.bmp");
  ASSERT_TRUE(close.IsOpen());
  const int closeWidth = close.Width(), closeHeight = close.Height() / 5;
  for (const Popup& popup : popups) {
    SCOPED_TRACE(popup.panel);
    Picture panel(popup.panel);
    ASSERT_TRUE(panel.IsOpen());
    EXPECT_GE(popup.closeX, popup.x);
    EXPECT_LE(popup.closeX + closeWidth, popup.x + panel.Width()) << "past the panel's right edge";
    EXPECT_GE(popup.closeY, popup.y);
    EXPECT_LE(popup.closeY + closeHeight, popup.y + panel.Height()) << "below the panel";
    EXPECT_LE(popup.x + panel.Width(), 800);
    EXPECT_LE(popup.y + panel.Height(), 600);
  }
}

// The mean colour of a rectangle of a picture, channel by channel (red, green, blue).
struct MeanColour {
  double r = 0, g = 0, b = 0;
  double Brightness() const { return (r * 3 + g * 6 + b) / 10; }
  double Distance(const MeanColour& o) const {
    return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
  }
};
MeanColour Mean(Picture& picture, int left, int top, int right, int bottom) {
  MeanColour m;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t p = picture.Pixel(x, y);
      m.r += p >> 16 & 255, m.g += p >> 8 & 255, m.b += p & 255;
    }
  const double n = static_cast<double>(right - left) * (bottom - top);
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

TEST_F(SampleGame, EveryButtonTellsItsStatesApartByLookWithTheDisabledOneDimmest) {
  // Sheets of five state rows (normal, over, on, on over, disabled), one column per button.
  struct Sheet {
    std::string path;
    int columns;
  };
  std::vector<Sheet> sheets = {{"obj\\h002_000.bmp", 18}, {"obj\\h002_001.bmp", 1}, {"obj\\m001_000.bmp", 29},
                               {"obj\\m001_001.bmp", 2},  {"obj\\s000_002.bmp", 2}, {"obj\\s000_004.bmp", 34},
                               {"obj\\s000_006.bmp", 2},  {"obj\\k000_008.bmp", 5}, {"obj\\b000_008.bmp", 10},
                               {"obj\\b000_011.bmp", 2},  {"obj\\c000_002.bmp", 6}, {"obj\\c000_027.bmp", 9},
                               {"obj\\u000_009.bmp", 6},  {"obj\\c012_000.bmp", 19}, {"obj\\f000_005.bmp", 3}};
  for (int n = 6; n <= 15; ++n) sheets.push_back({Numbered("obj\\h001_%03d.bmp", n), 1});
  for (int n = 5; n <= 11; ++n) sheets.push_back({Numbered("obj\\m000_%03d.bmp", n), 1});
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.path);
    Picture picture(sheet.path.c_str());
    ASSERT_TRUE(picture.IsOpen());
    const int w = picture.Width() / sheet.columns, h = picture.Height() / 5;
    for (int column = 0; column < sheet.columns; ++column) {
      MeanColour state[5];
      for (int row = 0; row < 5; ++row) state[row] = Mean(picture, column * w, row * h, (column + 1) * w, (row + 1) * h);
      for (int row = 0; row < 4; ++row) {
        EXPECT_LT(state[4].Brightness() + 8, state[row].Brightness()) << "column " << column << ": disabled, row " << row;
        for (int other = row + 1; other < 4; ++other)
          EXPECT_GT(state[row].Distance(state[other]), 12) << "column " << column << ": rows " << row << ", " << other;
      }
    }
  }
}

TEST_F(SampleGame, TheActionButtonsAreNamedAndTheirStatesSayNoWords) {
  // The hub's and the home's own buttons, the status pages', the message window's bar and the
  // hint panel's: one caption, the same in every state but the disabled one's grey, readable.
  std::vector<std::pair<std::string, int>> sheets = {{"obj\\k000_008.bmp", 5},  {"obj\\s000_004.bmp", 34},
                                                     {"obj\\f000_003.bmp", 12}, {"obj\\f000_004.bmp", 2},
                                                     {"obj\\f000_005.bmp", 3},  {"obj\\u000_005.bmp", 2}};
  for (int n = 6; n <= 15; ++n) sheets.push_back({Numbered("obj\\h001_%03d.bmp", n), 1});
  for (int n = 5; n <= 11; ++n) sheets.push_back({Numbered("obj\\m000_%03d.bmp", n), 1});
  std::vector<std::vector<bool>> homeCaptions;
  for (const auto& [path, columns] : sheets) {
    SCOPED_TRACE(path);
    Picture picture(path.c_str());
    ASSERT_TRUE(picture.IsOpen());
    const int w = picture.Width() / columns, h = picture.Height() / 5;
    for (int column = 0; column < columns; ++column) {
      const std::vector<bool> normal = picture.InkMask(column * w, 0, (column + 1) * w, h);
      EXPECT_GE(picture.InkHeight(column * w, 0, (column + 1) * w, h), kReadableHeight) << "column " << column;
      for (int row = 1; row < 4; ++row)
        EXPECT_EQ(picture.InkMask(column * w, row * h, (column + 1) * w, (row + 1) * h), normal)
            << "column " << column << " row " << row;
      // Nothing else is written in any state, in any colour: the writing covers the same part of
      // the button in each (to a pixel or two, as shades blend into its soft edges differently).
      const std::array<int, 4> writing = picture.WritingBox(column * w, 0, (column + 1) * w, h);
      for (int row = 1; row < 4; ++row) {
        const std::array<int, 4> other = picture.WritingBox(column * w, row * h, (column + 1) * w, (row + 1) * h);
        for (size_t side = 0; side < 4; ++side)
          EXPECT_LE(std::abs(other[side] - writing[side]), 2) << "column " << column << " row " << row;
      }
      // The caption stays inside its button: no ink on the cell's outer columns.
      for (int y = 0; y < h; ++y)
        EXPECT_FALSE(picture.Ink(column * w + 1, y) || picture.Ink((column + 1) * w - 2, y)) << "column " << column;
      if (path.find("m000_") != std::string::npos) homeCaptions.push_back(normal);
    }
  }
  for (size_t a = 0; a < homeCaptions.size(); ++a)
    for (size_t b = a + 1; b < homeCaptions.size(); ++b) EXPECT_NE(homeCaptions[a], homeCaptions[b]) << a << ", " << b;
}

TEST_F(SampleGame, EveryGoodIsNamedOverThePriceTheShopCharges) {
  Picture sheet("obj\\s000_004.bmp");
  ASSERT_TRUE(sheet.IsOpen());
  ASSERT_EQ(sheet.Width(), 34 * sampledata::kShopGoodWidth);
  const int w = sampledata::kShopGoodWidth, h = sampledata::kShopGoodHeight, middle = h / 2;
  std::vector<std::vector<bool>> prices;
  for (int slot = 0; slot < 34; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(sampledata::ShopGoodPrice(slot), CBellShopScreen::kGoods[static_cast<size_t>(slot)].price);
    // A name above, a price below, in every state (the disabled one too: too dear is still priced).
    for (int row = 0; row < 5; ++row) {
      const int top = row * h;
      auto written = [&](int from, int to) {
        for (int y = top + from; y < top + to; ++y)
          for (int x = slot * w + 2; x < (slot + 1) * w - 2; ++x) {
            const uint32_t p = sheet.Pixel(x, y);
            if ((p >> 16 & 255) >= 0x70 && (p & 255) >= 0x70 && (p >> 16 & 255) == (p & 255)) return true;
          }
        return false;
      };
      EXPECT_TRUE(written(2, middle - 1)) << "row " << row << ": its name";
      EXPECT_TRUE(written(middle + 1, h - 2)) << "row " << row << ": its price";
    }
    prices.push_back(sheet.InkMask(slot * w, middle + 1, (slot + 1) * w, h - 1));
  }
  // Shelves of one price show the same figures; others differ.
  for (int a = 0; a < 34; ++a)
    for (int b = a + 1; b < 34; ++b)
      EXPECT_EQ(prices[static_cast<size_t>(a)] == prices[static_cast<size_t>(b)],
                sampledata::ShopGoodPrice(a) == sampledata::ShopGoodPrice(b))
          << "shelves " << a << " and " << b;
}

// The texts a script's line commands say.
std::vector<std::string> SpokenLines(CAdvCommandControl& script) {
  std::vector<std::string> lines;
  for (int i = 0; i < script.GetCount(); ++i) {
    const CAdvCommand& c = *script.GetCommandAt(i);
    if (c.type == 5) lines.push_back(c.sargs[1]);
  }
  return lines;
}

TEST_F(SampleGame, EachEventSaysItsOwnLines) {
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  std::map<std::string, std::string> scriptOfLine;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const std::string& path = table.GetRecord(i)->scriptPath;
    CAdvCommandControl script;
    if (!script.LoadScript(path.c_str())) continue;  // told by the test above
    for (const std::string& line : SpokenLines(script)) {
      EXPECT_EQ(line.find("sc_"), std::string::npos) << path << " reads out a file name: " << line;
      const auto [at, added] = scriptOfLine.emplace(line, path);
      EXPECT_TRUE(added || at->second == path) << at->second << " and " << path << " both say " << line;
    }
  }
}

TEST_F(SampleGame, EveryActionEventShowsWhatItDidToTheNumbers) {
  // The work hub's actions, the letter, the home's actions and the shop's new shelves: the
  // result report, which script command 70 starts, tells the player what the action changed.
  const std::set<int> actions = {6, 7, 11, 15, 17, 18, 21, 26, 28, 30, 41, 46, 48};
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  int checked = 0;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const EventRecord& r = *table.GetRecord(i);
    if (actions.count(r.category) == 0) continue;
    CAdvCommandControl script;
    ASSERT_TRUE(script.LoadScript(r.scriptPath.c_str())) << r.scriptPath;
    bool reports = false;
    for (int c = 0; c < script.GetCount(); ++c) reports = reports || script.GetCommandAt(c)->type == 70;
    EXPECT_TRUE(reports) << r.id << " " << r.scriptPath;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

namespace {

// A script's commands in the order they run: the sample scripts run top to bottom.
std::vector<const CAdvCommand*> Commands(CAdvCommandControl& script) {
  std::vector<const CAdvCommand*> commands;
  for (int i = 0; i < script.GetCount(); ++i)
    if (script.GetCommandAt(i)->id != CAdvCommand::kStartId) commands.push_back(script.GetCommandAt(i));
  return commands;
}

// Whether a command of one of the types runs before the script's first spoken line.
bool BeforeTheFirstLine(CAdvCommandControl& script, const std::set<int>& types) {
  for (const CAdvCommand* c : Commands(script)) {
    if (c->type == 5 || c->type == 6) return false;
    if (types.count(c->type) != 0) return true;
  }
  return false;
}

TEST_F(SampleStory, TheFirstMonthAndEveryWeekOfThePlayOpenWithTheirOwnLines) {
  // The first report has no month behind it, so it cannot close as the later ones do.
  const EventRecord* firstReport = Find(1, 4, 1, 1, 4);
  const EventRecord* laterReport = Find(1, 5, 1, 1, 4);
  ASSERT_TRUE(firstReport != nullptr && laterReport != nullptr);
  EXPECT_NE(firstReport->scriptPath, laterReport->scriptPath);
  // Nine working weeks, none opening with a line another has said.
  std::map<std::string, std::string> weekOfLine;
  for (int month = 4; month <= 6; ++month) {
    for (int week = 1; week <= 3; ++week) {
      const std::string when = std::to_string(month) + "/" + std::to_string(week);
      const EventRecord* opening = Find(1, month, week, 4, 0);
      ASSERT_NE(opening, nullptr) << when;
      CAdvCommandControl script;
      ASSERT_TRUE(script.LoadScript(opening->scriptPath.c_str())) << opening->scriptPath;
      const std::vector<std::string> lines = SpokenLines(script);
      EXPECT_FALSE(lines.empty()) << when;
      for (const std::string& line : lines) {
        const auto [at, added] = weekOfLine.emplace(line, when);
        EXPECT_TRUE(added) << "weeks " << at->second << " and " << when << " both open with " << line;
      }
    }
  }
}

// The seconds an Ogg Vorbis file plays: its last page's sample position over the rate its
// identification header gives.
double OggSeconds(const std::string& bytes) {
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  };
  if (bytes.size() < 64 || bytes.compare(0, 4, "OggS") != 0) return 0;
  const size_t packet = 27 + static_cast<uint8_t>(bytes[26]);
  if (bytes.compare(packet, 7, "\x01vorbis") != 0) return 0;
  const uint32_t rate = u32(packet + 12);
  const size_t last = bytes.rfind("OggS");
  if (rate == 0 || last == std::string::npos || last + 14 > bytes.size()) return 0;
  const uint64_t granule = u32(last + 6) | static_cast<uint64_t>(u32(last + 10)) << 32;
  return static_cast<double>(granule) / rate;
}

TEST_F(SampleGame, EventsAfterASilenceStartMusicAndTheEventsAfterThemKeepIt) {
  // Where the flow comes from silence (the food sent, the hub or the home left), a week's opening
  // after the week's end, and the ending.
  const std::set<int> startingCategories = {3, 4, 22, 49, 53};
  const std::set<std::string> startingScripts = {"scr\\category_051\\sc_051_000.txt"};
  // What follows them in the flow, the letters after the week's end included, and what plays
  // over the month's screens, whose music the report starts.
  const std::set<int> keepingCategories = {1, 2, 5, 23, 24, 25, 50, 51, 52, 60, 90, 91};
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  int starting = 0;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const EventRecord& r = *table.GetRecord(i);
    const bool starts = startingCategories.count(r.category) != 0 || startingScripts.count(r.scriptPath) != 0;
    if (!starts && keepingCategories.count(r.category) == 0) continue;
    SCOPED_TRACE(std::to_string(r.id) + " " + r.scriptPath);
    CAdvCommandControl script;
    ASSERT_TRUE(script.LoadScript(r.scriptPath.c_str()));
    std::vector<std::string> music;
    bool stops = false;
    for (const CAdvCommand* c : Commands(script)) {
      if (c->type == 30) music.push_back(c->sargs[0]);
      stops = stops || c->type == 31 || c->type == 32 || c->type == 40;
    }
    if (!starts) {
      EXPECT_TRUE(music.empty() && !stops) << "changes the music it should keep";
      continue;
    }
    ++starting;
    ASSERT_EQ(music.size(), 1u);
    EXPECT_GE(OggSeconds(Read(music[0])), 4.0) << music[0] << " is too short to loop as music";
    EXPECT_FALSE(stops);
  }
  EXPECT_GE(starting, 6);
}

TEST_F(SampleGame, TheReportOpensOverItsBackgroundAndALetterWithoutAPictureOverMionasHome) {
  LogCapture log;
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  CLetterTable letters;
  ASSERT_TRUE(letters.Load("cfg\\letter.csv"));
  int checked = 0;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const EventRecord& r = *table.GetRecord(i);
    const LetterRecord* letter = letters.Find(r.scriptPath);
    const bool plainLetter = r.category == 23 && (letter == nullptr || letter->picture.empty());
    // The report's opening and its first closing, which play before any transition brings up the
    // page's background the report prepared.
    const bool reportOpening = r.category == 1 && (r.number == 0 || r.conditions.size() > 0);
    if (!plainLetter && !reportOpening) continue;
    SCOPED_TRACE(std::to_string(r.id) + " " + r.scriptPath);
    CAdvCommandControl script;
    ASSERT_TRUE(script.LoadScript(r.scriptPath.c_str()));
    if (plainLetter) {
      EXPECT_TRUE(BeforeTheFirstLine(script, {10, 11})) << "no background before the first line";
    }
    EXPECT_TRUE(BeforeTheFirstLine(script, {9})) << "no transition shows the stage before the first line";
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

TEST_F(SampleGame, AQuestionStaysOnScreenWhileTheChoiceMenuOffersItsAnswers) {
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  int questions = 0;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const EventRecord& r = *table.GetRecord(i);
    if (r.continuation != kContinueSelect) continue;
    SCOPED_TRACE(std::to_string(r.id) + " " + r.scriptPath);
    ++questions;
    CAdvCommandControl script;
    ASSERT_TRUE(script.LoadScript(r.scriptPath.c_str()));
    // The last line is a balloon that stays once answered, and nothing takes it away.
    const CAdvCommand* last = nullptr;
    bool hiddenAfter = false;
    for (const CAdvCommand* c : Commands(script)) {
      if (c->type == 5 || c->type == 6) {
        last = c;
        hiddenAfter = false;
      }
      hiddenAfter = hiddenAfter || c->type == 7 || c->type == 8 || c->type == 22;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->type, 6) << "the message window's line goes when it is answered";
    EXPECT_EQ(last->args[12], 0) << "a kept balloon goes when it is answered";
    EXPECT_FALSE(hiddenAfter);
    // Each answer takes the balloon away before it speaks; the menu's sheet names them.
    for (const EventChoice& choice : r.choices) {
      const EventRecord* answer = table.FindById(choice.target);
      ASSERT_NE(answer, nullptr);
      CAdvCommandControl answerScript;
      ASSERT_TRUE(answerScript.LoadScript(answer->scriptPath.c_str()));
      EXPECT_TRUE(BeforeTheFirstLine(answerScript, {8})) << answer->id;
      for (int n = 1; n <= 5; ++n) {
        const std::string byPlace = "obj\\selection\\sel_00" + std::to_string(n) + ".bmp";
        EXPECT_NE(choice.picture, byPlace) << "names its answers by place only";
      }
    }
  }
  EXPECT_GT(questions, 0);
}

}  // namespace
