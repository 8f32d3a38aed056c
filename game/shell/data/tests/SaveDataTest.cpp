#include "game/shell/data/SaveData.h"
#include "game/shell/data/PlayDataKeys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/RecordStream.h"
#include "game/shell/data/tests/KeptAsideSteps.h"
#include "platform/kernel/File.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

std::vector<uint8_t> Stored(CSaveData& save) {
  CSerialStream stream(true);
  save.Serialize(stream);
  return stream.GetBuffer();
}

// A save with something in every kind of field.
void Fill(CSaveData& save) {
  CPlayData& play = *save.GetPlayData();
  play.innerScene = 3;
  play.choicePicture = "obj\\choice_01.bmp";
  play.choiceOpen = 1;
  play.flowE[23] = -4;
  play.flowF = 1;
  play.params.m_SeenEvents = {100, 200};
  play.params.m_LastEvents.emplace_back(1, 2, 3);
  play.params.m_Strings = {"obj\\letter.bmp"};
  play.params.m_Money = 4321;
  CScriptState& state = *save.GetScriptState();
  state.scriptPath = "scr\\main\\e001.txt";
  state.commandId = 17;
  state.message.text = "テキスト";
  state.balloonMessage[31].voice = "voice\\lu5_0000.ogg";
  state.balloonPosition[2] = {10, -20};
  state.hintPicture = "obj\\hint.bmp";
  state.screenText = 1;
  TalkRecord line;
  line.name = "名前";
  line.voicePan = -100;
  state.log = {line, line};
  auto layer = std::make_unique<TalkCgLayerRecord>();
  layer->key = 100;
  layer->file = "bg\\b001.bmp";
  layer->scaleX = 0.5f;
  layer->keyText = "0,0,256";
  state.layers.push_back(std::move(layer));
  state.layers.push_back(std::make_unique<TalkCgLayerRecord>());
  state.sounds[89].fileName = "se\\se_001.ogg";
  state.sounds[89].position = 1234;
  save.m_Memo = "メモ";
  save.m_Year = 2024;
  save.m_Second = 59;
  save.m_ClearTag = 1;
  save.m_ClearData = 1;
  save.m_HasGame = 1;
}

TEST(SaveData, AFreshSaveStoresItsFixedSize) {
  CSaveData save;
  EXPECT_EQ(Stored(save).size(), 13575u);
  // The log and layer counts are 0 and the flags end the stream.
  save.m_HasGame = 1;
  std::vector<uint8_t> bytes = Stored(save);
  EXPECT_EQ(bytes.back(), 1);
  EXPECT_EQ(bytes[bytes.size() - 2], 0);
}

TEST(SaveData, LoadingAndStoringAgainGivesTheSameBytes) {
  CSaveData save;
  Fill(save);
  std::vector<uint8_t> bytes = Stored(save);
  // The texts, the list items and the two layer records, beyond the fixed size.
  EXPECT_EQ(bytes.size(), 13575u + 459);

  CSaveData loaded;
  ASSERT_TRUE(loaded.LoadPayload(bytes.data(), bytes.size()));
  EXPECT_EQ(Stored(loaded), bytes);
  EXPECT_EQ(loaded.GetScriptState()->layers.size(), 2u);
  EXPECT_EQ(loaded.GetScriptState()->layers[0]->scaleX, 0.5f);
  EXPECT_EQ(loaded.GetScriptState()->layers[1]->alpha, 256);
  EXPECT_EQ(loaded.GetPlayData()->params.m_Money, 4321);

  TempDir dir;
  ASSERT_TRUE(save.Save("save\\save03.sav"));
  CSaveData fromFile;
  ASSERT_TRUE(fromFile.Load("save\\save03.sav"));
  EXPECT_EQ(Stored(fromFile), bytes);

  // Loaded over a save that holds a game, nothing of that game is left, lists and layers
  // included; and a new save is a reset one.
  CSaveData fresh;
  const std::vector<uint8_t> empty = Stored(fresh);
  ASSERT_TRUE(fromFile.LoadPayload(empty.data(), empty.size()));
  EXPECT_EQ(Stored(fromFile), empty);
  EXPECT_TRUE(fromFile.GetScriptState()->layers.empty());
  save.Reset();
  save.m_ClearData = 0;
  EXPECT_EQ(Stored(save), empty);
}

TEST(SaveData, StoredFieldOrder) {
  CSaveData save;
  save.GetPlayData()->innerScene = 0x01020304;
  save.GetPlayData()->choicePicture = "ab";
  save.GetPlayData()->choiceOpen = 0x7A;
  save.GetPlayData()->params.m_Ints[0] = 0x0A0B0C0D;
  save.GetScriptState()->scriptPath = "s";
  save.m_Memo = "m";
  save.m_Year = 0x11223344;
  std::vector<uint8_t> bytes = Stored(save);
  auto at = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  };
  EXPECT_EQ(at(0), 0x01020304);
  EXPECT_EQ(at(12), 2);  // the picture's length after the first three ints
  EXPECT_EQ(bytes[16], 'a');
  EXPECT_EQ(bytes[26], 0x7A);           // choiceOpen after choiceCount and choiceResult
  EXPECT_EQ(at(40), 0x0A0B0C0D);        // the parameter block after the choice state
  size_t script = 40 + 9248 + 155;      // then the 41 flow values
  EXPECT_EQ(at(script), 1);
  EXPECT_EQ(bytes[script + 4], 's');
  size_t memo = script + 4103 + 1;
  EXPECT_EQ(at(memo), 1);
  EXPECT_EQ(bytes[memo + 4], 'm');
  EXPECT_EQ(at(memo + 5), 0x11223344);
}

TEST(SaveData, ResetKeepsTheClearDataFlag) {
  CSaveData save;
  Fill(save);
  save.Reset();
  EXPECT_EQ(save.m_ClearData, 1);
  EXPECT_EQ(save.m_ClearTag, 0);
  EXPECT_EQ(save.m_HasGame, 0);
  EXPECT_EQ(save.m_Year, 0);
  EXPECT_TRUE(save.m_Memo.empty());
  EXPECT_TRUE(save.GetScriptState()->layers.empty());
  EXPECT_EQ(save.GetPlayData()->params.m_Money, 160);
  save.m_ClearData = 0;
  EXPECT_EQ(Stored(save), Stored(*std::make_unique<CSaveData>()));
}

TEST(SaveData, OnlySaveWithTimeStampsTheTime) {
  TempDir dir;
  CSaveData save;
  save.m_Year = 1999;
  save.m_Minute = 7;
  ASSERT_TRUE(save.Save("save\\save01.sav"));
  EXPECT_EQ(save.m_Year, 1999);
  EXPECT_EQ(save.m_HasGame, 0);
  ASSERT_TRUE(save.Resave("save\\save01.sav"));
  EXPECT_EQ(save.m_Year, 1999);
  EXPECT_EQ(save.m_Minute, 7);
  EXPECT_EQ(save.m_HasGame, 1);
  ASSERT_TRUE(save.SaveWithTime("save\\save01.sav"));
  EXPECT_GE(save.m_Year, 2024);
  EXPECT_GE(save.m_Month, 1);
  EXPECT_LE(save.m_Month, 12);
  CSaveData loaded;
  ASSERT_TRUE(loaded.Load("save\\save01.sav"));
  EXPECT_EQ(loaded.m_Year, save.m_Year);
  EXPECT_EQ(loaded.m_HasGame, 1);
}

// A file of another size is read as far as it goes: fields past its end read 0, a text longer
// than the bytes left reads empty and reading goes on. One log line says so.
TEST(SaveData, ShortOrLongFilesLoadWhatTheyHold) {
  CSaveData good;
  Fill(good);
  const std::vector<uint8_t> bytes = Stored(good);
  auto cut = [&bytes](size_t size) { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + size); };
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  // The memo ("メモ", 4 bytes) is followed by 6 ints and 3 flags: 27 bytes from its end.
  const size_t memoEnd = bytes.size() - 27;
  ASSERT_EQ(bytes[memoEnd - 8], 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* memo;
    int32_t year;
    uint8_t clearData, hasGame;
    const char* scriptPath;
    int32_t money = 4321;
  } cases[] = {
      {"one byte short", cut(bytes.size() - 1), "メモ", 2024, 1, 0, "scr\\main\\e001.txt"},
      {"one byte more", longer, "メモ", 2024, 1, 1, "scr\\main\\e001.txt"},
      // The read stops after the memo's length: the flags read the memo's first bytes.
      {"cut inside the memo", cut(memoEnd - 2), "", 0, bytes[memoEnd - 3], 0, "scr\\main\\e001.txt"},
      {"cut inside the talk state", cut(13000), "", 0, 0, 0, "scr\\main\\e001.txt"},
      {"cut inside the parameter block", cut(9000), "", 0, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    CSaveData save;
    save.m_ClearData = 1;
    save.m_Memo = "kept?";
    save.GetScriptState()->scriptPath = "kept?";
    LogCapture log;
    EXPECT_TRUE(save.LoadPayload(c.file.data(), c.file.size())) << c.what;
    EXPECT_EQ(log.CountFrom("CSaveData"), 1u) << c.what;
    EXPECT_EQ(save.m_Memo, c.memo) << c.what;
    EXPECT_EQ(save.m_Year, c.year) << c.what;
    EXPECT_EQ(save.m_ClearData, c.clearData) << c.what;
    EXPECT_EQ(save.m_HasGame, c.hasGame) << c.what;
    EXPECT_EQ(save.GetScriptState()->scriptPath, c.scriptPath) << c.what;
    EXPECT_EQ(save.GetPlayData()->innerScene, 3) << c.what;
    EXPECT_EQ(save.GetPlayData()->params.m_Money, c.money) << c.what;
  }

  // A list count that promises more than the file holds reads as no list, and reading goes on.
  std::vector<uint8_t> hugeCount = bytes;
  // The seen-events count (after the play data's first fields with their 17-byte picture name,
  // and the block's 100 ints).
  const size_t seenCount = 38 + 17 + 400;
  ASSERT_EQ(hugeCount[seenCount], 2);
  hugeCount[seenCount + 3] = 0x7F;
  CSaveData save;
  EXPECT_TRUE(save.LoadPayload(hugeCount.data(), hugeCount.size()));
  EXPECT_TRUE(save.GetPlayData()->params.m_SeenEvents.empty());
  EXPECT_EQ(save.GetPlayData()->innerScene, 3);
}

// Only a missing file or a block that does not unpack gives a reset save.
TEST(SaveData, MissingFilesOrBlocksThatDoNotUnpackGiveAResetSave) {
  TempDir dir;
  CSaveData save;
  Fill(save);
  {
    LogCapture log;
    bool missing = false;
    EXPECT_FALSE(save.Load("save\\save07.sav", &missing));
    EXPECT_TRUE(log.lines.empty()) << "a slot never written is no error: " << log.lines.front();
    EXPECT_TRUE(missing) << "no save folder";
  }
  EXPECT_EQ(save.m_HasGame, 0);
  EXPECT_EQ(save.m_ClearData, 1);
  std::filesystem::create_directories("save");
  WriteFileBytes("save/save08.sav", "not a packed block");
  WriteFileBytes("save/save09.sav", "");
  std::filesystem::create_directories("save/save10.sav");
  // What is there but does not load is news (the unpacking may add a line of its own); what is
  // not there is an empty slot.
  struct Case {
    const char* path;
    bool missing;
  } cases[] = {{"save\\save07.sav", true},
               {"save\\save08.sav", false},
               {"save\\save09.sav", false},
               {"save\\save10.sav", false}};
  for (const Case& c : cases) {
    Fill(save);
    LogCapture log;
    bool missing = !c.missing;
    EXPECT_FALSE(save.Load(c.path, &missing)) << c.path;
    EXPECT_EQ(missing, c.missing) << c.path;
    EXPECT_EQ(log.CountFrom("CSaveData"), c.missing ? 0u : 1u) << c.path;
    EXPECT_EQ(save.m_HasGame, 0) << c.path;
    EXPECT_EQ(save.m_Memo, "") << c.path;
  }
}

// A stream kept from load to load holds nothing of the last one: each file loads through it as
// through a fresh stream, after a longer file, a missing one or one that does not unpack; a
// storing stream handed in loads all the same.
TEST(SaveData, AStreamKeptAcrossLoadsLoadsAsAFreshOne) {
  TempDir dir;
  CSaveData filled;
  Fill(filled);
  ASSERT_TRUE(filled.Save("save\\save01.sav"));
  const std::vector<uint8_t> whole = Stored(filled);
  CSerialStream cut(true);
  cut.GetBuffer().assign(whole.begin(), whole.begin() + 9300);
  ASSERT_TRUE(cut.SaveToFile("save\\save02.sav"));
  WriteFileBytes("save/save03.sav", "not a packed block");
  CRecordStream kept(true);
  CSaveData reused;
  for (const char* path : {"save\\save01.sav", "save\\save02.sav", "save\\save04.sav", "save\\save03.sav",
                           "save\\save01.sav"}) {
    CSaveData fresh;
    bool freshMissing = false, reusedMissing = true;
    const bool loads = fresh.Load(path, &freshMissing);
    EXPECT_EQ(reused.Load(path, kept, &reusedMissing), loads) << path;
    EXPECT_EQ(reusedMissing, freshMissing) << path;
    EXPECT_EQ(Stored(reused), Stored(fresh)) << path;
  }
  EXPECT_EQ(Stored(reused), whole);
}

// A save file that does not unpack is kept beside the new one at the first write; one that
// loads (also a short one) is simply replaced.
TEST(SaveData, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
  TempDir dir;
  std::filesystem::create_directories("save");
  WriteFileBytes("save/save03.sav", "not a packed block");
  CSaveData save;
  Fill(save);
  {
    LogCapture log;
    ASSERT_TRUE(save.SaveWithTime("save\\save03.sav"));
    EXPECT_TRUE(log.Has("CSaveData::Save() 読めないファイルを別名で残しました。<save\\save03.sav> -> "
                            "<save\\save03.sav.damaged>"));
  }
  EXPECT_EQ(ReadFileBytes("save/save03.sav.damaged"), "not a packed block");
  CSaveData loaded;
  ASSERT_TRUE(loaded.Load("save\\save03.sav"));
  EXPECT_EQ(loaded.m_Memo, "メモ");
  ASSERT_TRUE(save.Resave("save\\save03.sav"));
  ASSERT_TRUE(save.Resave("save\\save04.sav"));
  EXPECT_FALSE(std::filesystem::exists("save/save04.sav.damaged"));
  EXPECT_EQ(ReadFileBytes("save/save03.sav.damaged"), "not a packed block");
}

// What cannot be read is never turned into a fresh save: a folder in a slot's or the settings'
// place is named for what it is when loading, and left where it is, unwritten, by the save.
TEST(SaveData, AFolderInARecordsPlaceIsNamedAndNotWrittenOver) {
  TempDir dir;
  std::filesystem::create_directories("save/save05.sav");
  std::filesystem::create_directories("save/cfg.sav");
  CSaveData save;
  Fill(save);
  {
    LogCapture log;
    EXPECT_FALSE(save.Load("save\\save05.sav"));
    EXPECT_TRUE(log.Has("CSaveData::Load() セーブデータが読み込めないため初期化します。<save\\save05.sav> "
                        "ファイルの場所にフォルダがあります"));
  }
  Fill(save);
  {
    LogCapture log;
    EXPECT_FALSE(save.SaveWithTime("save\\save05.sav"));
    EXPECT_TRUE(log.Has("CSaveData::Save() ファイルの場所にフォルダがありますので書き込みません。<save\\save05.sav>"));
  }
  EXPECT_TRUE(std::filesystem::is_directory("save/save05.sav"));
  {
    LogCapture log;
    CConfigData config;
    EXPECT_TRUE(log.Has("CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<save\\cfg.sav> "
                        "ファイルの場所にフォルダがあります"));
    config.SetAutoSave(false);
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(log.Has("CConfigData::Save() ファイルの場所にフォルダがありますので書き込みません。<save\\cfg.sav>"));
  }
  EXPECT_TRUE(std::filesystem::is_directory("save/cfg.sav"));
  EXPECT_FALSE(std::filesystem::exists("save/cfg.sav.damaged"));
}

// Runs body on a thread of its own; false when it was held on one of the FIFOs, which are then
// fed from both ends until it lets go.
bool EndsWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& body) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    body();
    done = true;
  });
  const bool atOnce = testsupport::WaitUntil([&] { return done.load(); });
  while (!done) {
    for (const std::string& fifo : fifos) {
      int both = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      char drained[4096];
      while (both >= 0 && read(both, drained, sizeof drained) > 0) {
      }
      if (both >= 0) close(both);
    }
  }
  worker.join();
  return atOnce;
}

// A FIFO in the suspended game's or the settings' place is never opened (a read of it would wait
// for a writer that never comes): named for what it is when loading, the record starting afresh,
// and left where it is, unwritten, by the save.
TEST(SaveData, AFifoInARecordsPlaceIsNamedAndNeverOpened) {
  TempDir dir;
  std::filesystem::create_directories("save");
  const std::vector<std::string> fifos = {"save/save00.sav", "save/cfg.sav"};
  for (const std::string& fifo : fifos) ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LogCapture log;
  bool loaded = true, saved = true, configSaved = true;
  EXPECT_TRUE(EndsWithoutWaitingOn(fifos, [&] {
    CSaveData save;
    loaded = save.Load(kSuspendSavePath);
    Fill(save);
    saved = save.Save(kSuspendSavePath);
    CConfigData config;
    config.SetAutoSave(false);
    configSaved = config.Save();
  }));
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(configSaved);
  const std::string why = "ファイルの場所にファイルでないもの(FIFOや装置)があります";
  EXPECT_TRUE(log.Has("CSaveData::Load() セーブデータが読み込めないため初期化します。<save\\save00.sav> " + why));
  EXPECT_TRUE(log.Has("CSaveData::Save() " + why + "ので書き込みません。<save\\save00.sav>"));
  EXPECT_TRUE(log.Has("CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<save\\cfg.sav> " + why));
  EXPECT_TRUE(log.Has("CConfigData::Save() " + why + "ので書き込みません。<save\\cfg.sav>"));
  for (const std::string& fifo : fifos) {
    EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << fifo;
    EXPECT_FALSE(std::filesystem::exists(fifo + ".damaged")) << fifo;
  }
}

// The bytes this process has had from read() so far, as the system counts them.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// The records kept in files of their own, each with the line its load writes for a damaged file
// and the one its next write gives when it keeps that file aside: the suspended game, a slot and
// the settings. loadAndSave loads the record and writes it anew; true when the write went.
struct StoredRecord {
  const char* path;
  const char* loadLine;
  const char* asideLine;
  std::function<bool()> loadAndSave;
};

std::vector<StoredRecord> StoredRecords() {
  auto saveAt = [](const char* path) {
    return [path] {
      CSaveData save;
      if (save.Load(path)) return false;
      Fill(save);
      return save.Save(path);
    };
  };
  return {
      {"save/save00.sav",
       "CSaveData::Load() セーブデータが読み込めないため初期化します。<save\\save00.sav> ファイルが壊れています",
       "CSaveData::Save() 読めないファイルを別名で残しました。<save\\save00.sav> -> <save\\save00.sav.damaged>",
       saveAt(kSuspendSavePath)},
      {"save/save05.sav",
       "CSaveData::Load() セーブデータが読み込めないため初期化します。<save\\save05.sav> ファイルが壊れています",
       "CSaveData::Save() 読めないファイルを別名で残しました。<save\\save05.sav> -> <save\\save05.sav.damaged>",
       saveAt("save\\save05.sav")},
      {"save/cfg.sav",
       "CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<save\\cfg.sav> ファイルが壊れています",
       "CConfigData::Save() 読めないファイルを別名で残しました。<save\\cfg.sav> -> <save\\cfg.sav.damaged>",
       [] {
         CConfigData config;
         config.SetAutoSave(false);
         return config.Save();
       }},
  };
}

// A file far larger than any record (here zero-extended, costing no disc) is damaged like any
// other: named so when loading, and kept aside whole before the record is written in its place,
// neither the load nor the check before the write reading it.
TEST(SaveData, AFileFarLargerThanAnyRecordIsKeptAsideUnread) {
  // 1 GiB, past what a 32-bit size holds, and a size whose low 32 bits are 0.
  for (const uintmax_t size : {uintmax_t{1} << 30, uintmax_t{3} << 30, uintmax_t{4} << 30}) {
    for (const StoredRecord& r : StoredRecords()) {
      TempDir dir;
      std::filesystem::create_directories("save");
      WriteFileBytes(r.path, "");
      std::filesystem::resize_file(r.path, size);
      LogCapture log;
      const uint64_t readBefore = BytesReadSoFar();
      EXPECT_TRUE(r.loadAndSave()) << r.path << " " << size;
      EXPECT_LT(BytesReadSoFar() - readBefore, uint64_t{1} << 20) << r.path << " " << size << " read";
      EXPECT_TRUE(log.Has(r.loadLine)) << r.path << " " << size;
      EXPECT_TRUE(log.Has(r.asideLine)) << r.path << " " << size;
      const std::string aside = std::string(r.path) + ".damaged";
      ASSERT_TRUE(std::filesystem::exists(aside)) << r.path << " " << size;
      EXPECT_EQ(std::filesystem::file_size(aside), size) << r.path;
      EXPECT_LT(std::filesystem::file_size(r.path), uintmax_t{1} << 20) << "the record written anew";
    }
  }
}

// An empty file (a disc that filled, a copy cut short) is as damaged as any other: named so
// when loading, and kept aside before the record is written in its place.
TEST(SaveData, AnEmptyFileIsKeptAsideLikeAnyOtherDamagedOne) {
  for (const StoredRecord& r : StoredRecords()) {
    TempDir dir;
    std::filesystem::create_directories("save");
    WriteFileBytes(r.path, "");
    LogCapture log;
    EXPECT_TRUE(r.loadAndSave()) << r.path;
    EXPECT_TRUE(log.Has(r.loadLine)) << r.path;
    EXPECT_TRUE(log.Has(r.asideLine)) << r.path;
    const std::string aside = std::string(r.path) + ".damaged";
    ASSERT_TRUE(std::filesystem::exists(aside)) << r.path;
    EXPECT_EQ(std::filesystem::file_size(aside), 0u) << r.path;
    EXPECT_GT(std::filesystem::file_size(r.path), 0u) << r.path << ": the record written anew";
  }
}

// A record's file found damaged again after an earlier one was kept aside: each damaged version
// keeps a name of its own, the earlier ones untouched, and only the oldest goes past the bound.
TEST(SaveData, EachDamagedVersionIsKeptUnderANameOfItsOwn) {
  for (const StoredRecord& r : StoredRecords()) {
    const std::string asideLine = r.asideLine;
    testsupport::ExpectEachDamagedVersionKeptInTurn(r.path, asideLine.substr(0, asideLine.find(' ')), r.loadAndSave);
  }
}

TEST(SaveData, AFailedWriteKeepsTheOldFile) {
  TempDir dir;
  CSaveData old;
  old.m_Memo = "old";
  ASSERT_TRUE(old.Save("save\\save02.sav"));
  std::string before = ReadFileBytes("save/save02.sav");

  CSaveData newer;
  Fill(newer);
  platform::testing::FailFileWrites(true);
  EXPECT_FALSE(newer.SaveWithTime("save\\save02.sav"));
  platform::testing::FailFileWrites(false);
  platform::testing::FailFileFlushes(true);
  EXPECT_FALSE(newer.Resave("save\\save02.sav"));
  platform::testing::FailFileFlushes(false);
  EXPECT_EQ(ReadFileBytes("save/save02.sav"), before);
  CSaveData loaded;
  ASSERT_TRUE(loaded.Load("save\\save02.sav"));
  EXPECT_EQ(loaded.m_Memo, "old");
}

TEST(SaveData, CopyIsDeep) {
  CSaveData a;
  Fill(a);
  CSaveData b;
  b.CopyFrom(a);
  EXPECT_EQ(Stored(b), Stored(a));
  a.GetScriptState()->layers[0]->key = 5;
  a.GetPlayData()->params.m_SeenEvents.push_back(7);
  EXPECT_EQ(b.GetScriptState()->layers[0]->key, 100);
  EXPECT_EQ(b.GetPlayData()->params.m_SeenEvents.size(), 2u);
  b.CopyFrom(b);
  EXPECT_EQ(b.GetScriptState()->layers.size(), 2u);
}

TEST(SaveData, SlotNamesOnlyForTheThirtySixSlots) {
  std::string path;
  EXPECT_TRUE(CSaveData::GetSlotPath(1, &path));
  EXPECT_EQ(path, "save\\save01.sav");
  EXPECT_TRUE(CSaveData::GetSlotPath(36, &path));
  EXPECT_EQ(path, "save\\save36.sav");
  EXPECT_TRUE(CSaveData::GetSlotThumbnailPath(9, &path));
  EXPECT_EQ(path, "save\\save09.bmp");
  for (int slot : {0, 37, -1, 100, INT32_MIN}) {
    LogCapture log;
    EXPECT_FALSE(CSaveData::GetSlotPath(slot, &path)) << slot;
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST(PlayData, NumberedInts) {
  CPlayData play;
  play.innerScene = 7;
  play.choiceOpen = 1;
  play.choicePicture = "x";
  play.eventNumber = 9;
  play.flowA[0] = 18;
  play.flowB = 21;
  play.flowE[0] = 24;
  play.flowF = 48;
  play.flowG[9] = 58;
  const std::pair<int, int> expected[] = {{0, 0},  {1, 7},   {4, 1},   {5, 0},   {11, 0},  {17, 9},
                                          {18, 18}, {21, 21}, {24, 24}, {48, 48}, {58, 58}, {59, 0}};
  for (auto [n, value] : expected) EXPECT_EQ(play.GetInt(n), value) << n;
  EXPECT_EQ(play.GetInt(pd::kMoney), 160);
  play.SetInt(pd::kStamina, 33);
  EXPECT_EQ(play.params.m_Stamina, 33);
  play.SetInt(pd::kHappening, 6);
  EXPECT_EQ(play.params.m_HappeningKind, 6);
  play.SetInt(pd::kEventRunning, 0x101);
  EXPECT_EQ(play.eventRunning, 1);
  play.SetInt(7, 5);  // inside the string
  EXPECT_EQ(play.choicePicture, "x");
  EXPECT_EQ(play.GetInt(CPlayData::kIntCount), 0);
  EXPECT_EQ(play.GetInt(-3), 0);
}

}  // namespace
