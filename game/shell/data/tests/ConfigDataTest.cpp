#include "game/shell/data/ConfigData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/RecordStream.h"
#include "platform/kernel/File.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

std::vector<uint8_t> Stored(CConfigData& config) {
  CSerialStream stream(true);
  config.Serialize(stream);
  return stream.GetBuffer();
}

class ConfigDataTest : public ::testing::Test {
 protected:
  ConfigDataTest() {
    std::filesystem::create_directories("cfg");
    std::filesystem::create_directories("save");
  }
  TempDir dir;
};

TEST_F(ConfigDataTest, WithoutAFileTheDefaultsHoldAndExitWritesOne) {
  {
    LogCapture log;
    CConfigData config;
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(config.m_ScreenMode, 0);
    EXPECT_EQ(config.m_Effects, 1);
    EXPECT_EQ(config.m_ScriptWaits, 1);
    EXPECT_EQ(config.m_Confirm, 1);
    EXPECT_EQ(config.m_Hints, 1);
    EXPECT_EQ(config.m_AutoMode, 0);
    EXPECT_EQ(config.m_TextSpeed, 50);
    EXPECT_EQ(config.m_AutoWait, 50);
    EXPECT_EQ(config.m_WindowOpacity, 100);
    EXPECT_EQ(config.m_SkipMode, 0);
    EXPECT_EQ(config.m_BgmVolume, 80);
    EXPECT_EQ(config.m_SeVolume, 100);
    EXPECT_EQ(config.m_VoiceVolume, 80);
    for (uint8_t on : config.m_VoiceOn) EXPECT_EQ(on, 1);
    EXPECT_EQ(config.m_RightClick, 0);
    EXPECT_EQ(config.m_LastSlot, 0);
    EXPECT_EQ(config.m_NoticeSeen, 0);
    config.m_TextSpeed = 75;
    config.m_CgSeen[99999] = 1;
    config.m_VariantMasks[CConfigData::kHintWindowFirstInt + 3] = 1;
  }
  CConfigData again;
  EXPECT_EQ(again.m_TextSpeed, 75);
  EXPECT_EQ(again.m_CgSeen[99999], 1);
  EXPECT_EQ(again.m_VariantMasks[35021], 1);
}

TEST_F(ConfigDataTest, StoredPayloadInItsOrder) {
  CConfigData config;
  config.SetAutoSave(false);
  config.m_ScreenMode = 32;
  config.m_AutoMode = 1;
  config.m_TextSpeed = 0x11;
  config.m_LastSlot = 35;
  config.m_NoticeSeen = 1;
  config.m_VoiceOn[15] = 0;
  config.m_BgmHeard[0] = 1;
  config.m_CgSeen[0] = 1;
  config.m_ReplaySeen[1] = 1;
  config.m_VariantMasks[2] = 0x01020304;
  std::vector<uint8_t> bytes = Stored(config);
  ASSERT_EQ(bytes.size(), 600092u);
  EXPECT_EQ(bytes[0], 32);
  EXPECT_EQ(bytes[4], 1);   // effects
  EXPECT_EQ(bytes[8], 1);   // auto mode
  EXPECT_EQ(bytes[9], 0x11);  // text speed
  EXPECT_EQ(bytes[41], 35);   // last slot, after seven more ints
  EXPECT_EQ(bytes[45], 1);    // notice seen
  EXPECT_EQ(bytes[46], 1);    // voice 0
  EXPECT_EQ(bytes[61], 0);    // voice 15
  EXPECT_EQ(bytes[62], 1);    // music 0
  EXPECT_EQ(bytes[92], 1);    // CG 0
  EXPECT_EQ(bytes[100092 + 1], 1);  // replay 1
  EXPECT_EQ(bytes[200092 + 8], 0x04);
  EXPECT_EQ(bytes[200092 + 11], 0x01);

  CConfigData loaded;
  loaded.SetAutoSave(false);
  ASSERT_TRUE(loaded.LoadPayload(bytes.data(), bytes.size()));
  EXPECT_EQ(Stored(loaded), bytes);
}

// A file of another size is read as far as it goes: fields past its end read 0, and what it
// holds (the gallery progress above all) is kept. One log line says so.
TEST_F(ConfigDataTest, ShortOrLongFilesLoadWhatTheyHold) {
  CConfigData good;
  good.SetAutoSave(false);
  good.m_ScreenMode = 16;
  good.m_BgmVolume = 3;
  good.m_CgSeen[5] = 1;
  good.m_CgSeen[99999] = 1;
  good.m_ReplaySeen[7] = 1;
  good.m_VariantMasks[0] = 0x0F;
  good.m_VariantMasks[99999] = 0x05;
  const std::vector<uint8_t> bytes = Stored(good);
  auto cut = [&bytes](size_t size) { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + size); };
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0x55);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t bgmVolume;
    uint8_t cg5, cg99999, replay7;
    int32_t mask0, mask99999;
  } cases[] = {
      {"one byte short", cut(bytes.size() - 1), 3, 1, 1, 1, 0x0F, 0},
      {"one byte more", longer, 3, 1, 1, 1, 0x0F, 0x05},
      {"cut inside the pictures seen", cut(92 + 50000), 3, 1, 0, 0, 0, 0},
      {"cut inside the masks", cut(200092 + 6), 3, 1, 1, 1, 0x0F, 0},
      {"cut before the volumes", cut(20), 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CConfigData config;
    config.SetAutoSave(false);
    config.m_BgmVolume = 9;
    config.m_ReplaySeen[3] = 1;
    LogCapture log;
    EXPECT_TRUE(config.LoadPayload(c.file.data(), c.file.size())) << c.what;
    EXPECT_EQ(log.CountFrom("CConfigData"), 1u) << c.what;
    EXPECT_EQ(config.m_ScreenMode, 16) << c.what;
    EXPECT_EQ(config.m_BgmVolume, c.bgmVolume) << c.what;
    EXPECT_EQ(config.m_CgSeen[5], c.cg5) << c.what;
    EXPECT_EQ(config.m_CgSeen[99999], c.cg99999) << c.what;
    EXPECT_EQ(config.m_ReplaySeen[7], c.replay7) << c.what;
    EXPECT_EQ(config.m_ReplaySeen[3], 0) << c.what;
    EXPECT_EQ(config.m_VariantMasks[0], c.mask0) << c.what;
    EXPECT_EQ(config.m_VariantMasks[99999], c.mask99999) << c.what;
  }
}

// Only a block that does not unpack gives the defaults.
TEST_F(ConfigDataTest, AFileThatDoesNotUnpackGivesTheDefaults) {
  WriteFileBytes("save/cfg.sav", "garbage, not a packed block");
  LogCapture log;
  CConfigData config;
  config.SetAutoSave(false);
  EXPECT_EQ(log.CountFrom("CConfigData"), 1u);  // the unpacking adds a line of its own
  EXPECT_EQ(config.m_VoiceVolume, 80);
}

// A stream kept from load to load holds nothing of the last one: after a whole file, a cut one
// reads its missing fields as 0 and one that does not unpack gives the defaults, as a fresh load
// of each does; a storing stream handed in loads all the same.
TEST_F(ConfigDataTest, AStreamKeptAcrossLoadsLoadsAsAFreshOne) {
  CConfigData good;
  good.SetAutoSave(false);
  good.m_BgmVolume = 3;
  good.m_CgSeen[99999] = 1;
  good.m_ReplaySeen[7] = 1;
  good.m_VariantMasks[99999] = 0x05;
  const std::vector<uint8_t> whole = Stored(good);
  auto packed = [](std::vector<uint8_t> content) {
    CSerialStream file(true);
    file.GetBuffer() = std::move(content);
    ASSERT_TRUE(file.SaveToFile(kConfigPath));
  };
  struct Case {
    const char* what;
    std::function<void()> write;
    bool loads;
  } cases[] = {
      {"whole", [&] { packed(whole); }, true},
      {"cut inside the masks", [&] { packed(std::vector<uint8_t>(whole.begin(), whole.begin() + 200092 + 6)); }, true},
      {"not packed", [] { WriteFileBytes("save/cfg.sav", "garbage, not a packed block"); }, false},
      {"whole again", [&] { packed(whole); }, true},
  };
  CRecordStream kept(true);
  CConfigData reused;
  reused.SetAutoSave(false);
  for (const Case& c : cases) {
    c.write();
    CConfigData fresh;
    fresh.SetAutoSave(false);
    EXPECT_EQ(reused.Load(kept), c.loads) << c.what;
    EXPECT_EQ(Stored(reused), Stored(fresh)) << c.what;
  }
  EXPECT_EQ(reused.m_VariantMasks[99999], 0x05);
}

// A settings file that does not unpack is kept beside the new one at the first write, under a
// name no earlier copy holds, with a line naming both; a file that loads is simply replaced.
TEST_F(ConfigDataTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
  WriteFileBytes("save/cfg.sav.damaged", "an older copy");
  WriteFileBytes("save/cfg.sav", "garbage, not a packed block");
  {
    CConfigData config;
    config.m_TextSpeed = 77;
    LogCapture log;
    ASSERT_TRUE(config.Save());
    EXPECT_TRUE(log.Has("CConfigData::Save() 読めないファイルを別名で残しました。<save\\cfg.sav> -> "
                            "<save\\cfg.sav.damaged.2>"));
    config.SetAutoSave(false);
  }
  EXPECT_EQ(ReadFileBytes("save/cfg.sav.damaged"), "an older copy");
  EXPECT_EQ(ReadFileBytes("save/cfg.sav.damaged.2"), "garbage, not a packed block");
  CConfigData loaded;
  loaded.SetAutoSave(false);
  EXPECT_EQ(loaded.m_TextSpeed, 77);
  {
    LogCapture log;
    ASSERT_TRUE(loaded.Save());
    EXPECT_TRUE(log.lines.empty());
  }
  EXPECT_EQ(ReadFileBytes("save/cfg.sav.damaged.2"), "garbage, not a packed block");
}

TEST_F(ConfigDataTest, ALastSlotOutsideTheSlotsReadsAsTheFirst) {
  CConfigData config;
  config.SetAutoSave(false);
  for (int32_t slot : {36, -1, 1 << 30}) {
    config.m_LastSlot = slot;
    std::vector<uint8_t> bytes = Stored(config);
    CConfigData loaded;
    loaded.SetAutoSave(false);
    LogCapture log;
    EXPECT_TRUE(loaded.LoadPayload(bytes.data(), bytes.size()));
    EXPECT_EQ(loaded.m_LastSlot, 0);
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(ConfigDataTest, AFailedWriteKeepsTheOldFile) {
  {
    CConfigData config;
    config.m_BgmVolume = 11;
  }
  std::string before = ReadFileBytes("save/cfg.sav");
  ASSERT_FALSE(before.empty());
  {
    CConfigData config;
    config.m_BgmVolume = 22;
    platform::testing::FailFileWrites(true);
    EXPECT_FALSE(config.Save());
    config.SetAutoSave(false);
    platform::testing::FailFileWrites(false);
  }
  EXPECT_EQ(ReadFileBytes("save/cfg.sav"), before);
  CConfigData config;
  config.SetAutoSave(false);
  EXPECT_EQ(config.m_BgmVolume, 11);
}

// The options screen's writes go to the writer thread: they land in the order they were asked
// for, and a write on the caller's thread (the exit's) comes after every one queued before it.
TEST_F(ConfigDataTest, BackgroundWritesLandInOrderOnTheWriterAndBeforeALaterSave) {
  CConfigData config;
  config.SetAutoSave(false);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::pair<bool, bool>> answers;  // (written, on another thread); only the writer adds
  auto done = [&answers, caller](bool written) { answers.emplace_back(written, std::this_thread::get_id() != caller); };
  CConfigData::HoldBackgroundSaves(true);
  config.m_TextSpeed = 10;
  config.SaveInBackground(done);
  config.m_TextSpeed = 20;
  config.SaveInBackground(done);
  EXPECT_FALSE(std::filesystem::exists("save/cfg.sav")) << "written by the caller";
  CConfigData::FinishBackgroundSaves();
  EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));
  {
    CConfigData stored;
    stored.SetAutoSave(false);
    EXPECT_EQ(stored.m_TextSpeed, 20);
  }
  CConfigData::HoldBackgroundSaves(true);
  config.m_TextSpeed = 30;
  config.SaveInBackground(done);
  config.m_TextSpeed = 40;
  EXPECT_TRUE(config.Save());
  EXPECT_EQ(answers.size(), 3u) << "the queued write was done first";
  CConfigData stored;
  stored.SetAutoSave(false);
  EXPECT_EQ(stored.m_TextSpeed, 40);
}

TEST_F(ConfigDataTest, CopyAndReset) {
  CConfigData a;
  a.SetAutoSave(false);
  a.m_SkipMode = 1;
  a.m_NoticeSeen = 1;
  a.m_VariantMasks[7] = 3;
  CConfigData b;
  b.SetAutoSave(false);
  b.CopyFrom(a);
  EXPECT_EQ(Stored(b), Stored(a));
  b.SetDefaults();
  EXPECT_EQ(b.m_SkipMode, 0);
  EXPECT_EQ(b.m_NoticeSeen, 1);  // defaults are the settings only
  EXPECT_EQ(b.m_VariantMasks[7], 3);
  b.Reset();
  EXPECT_EQ(b.m_NoticeSeen, 0);
  EXPECT_EQ(b.m_VariantMasks[7], 0);
}

TEST_F(ConfigDataTest, MusicHeardByTableEntry) {
  CConfigData config;
  config.SetAutoSave(false);
  config.MarkBgmHeard("BGM_003");
  config.MarkBgmHeard("bgm\\Pelotrin_Full_Vo Off.ogg");
  config.MarkBgmHeard("bgm/bgm_018");
  config.MarkBgmHeard("bgm_019");
  config.MarkBgmHeard("");
  std::vector<int> heard;
  for (int i = 0; i < CConfigData::kBgmCount; ++i)
    if (config.m_BgmHeard[i]) heard.push_back(i);
  EXPECT_EQ(heard, (std::vector<int>{2, 17, 18}));
}

TEST_F(ConfigDataTest, PicturesSeenFromTheListFiles) {
  WriteFileBytes("cfg/cgview1.txt",
                 "#p,page01\r\n"
                 "10,C010_A,c010_b.BMP,c010_c\r\n"
                 "11,c011\r\n"
                 "##\r\n"
                 "// a comment line\r\n"
                 "#p,c010_a\r\n");
  WriteFileBytes("cfg/cgview3.txt", "12,c012_a,c012_b\r\n13,c010_b\r\n");
  std::vector<CgViewEntry> list = LoadCgViewList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].number, 10);
  EXPECT_EQ(list[0].variants, (std::vector<std::string>{"c010_a.bmp", "c010_b.bmp", "c010_c.bmp"}));

  CConfigData config;
  config.SetAutoSave(false);
  // Seeing the first and second of three variants is not enough.
  config.MarkCgSeen("c010_a.bmp", list);
  config.MarkCgSeen("C010_B.BMP", list);
  EXPECT_EQ(config.m_CgSeen[10], 0);
  EXPECT_EQ(config.m_VariantMasks[10], 3);
  EXPECT_EQ(config.m_CgSeen[13], 1);  // another row with that picture as its only one
  // The second and third are: the first may be missed.
  CConfigData other;
  other.SetAutoSave(false);
  other.MarkCgSeen("c010_b.bmp", list);
  other.MarkCgSeen("c010_c.bmp", list);
  EXPECT_EQ(other.m_CgSeen[10], 1);
  // One variant: seen at once, no mask; twice changes nothing.
  config.MarkCgSeen("c011.bmp", list);
  std::vector<uint8_t> once = Stored(config);
  config.MarkCgSeen("c011.bmp", list);
  EXPECT_EQ(Stored(config), once);
  EXPECT_EQ(config.m_CgSeen[11], 1);
  EXPECT_EQ(config.m_VariantMasks[11], 0);
  // Names on the page lines are not pictures of a CG.
  config.MarkCgSeen("page01.bmp", list);
  EXPECT_EQ(Stored(config), once);
}

TEST_F(ConfigDataTest, BadPictureRowsAreLeftOutWithOneLogLineEach) {
  WriteFileBytes("cfg/cgview2.txt",
                 "100000,a\r\n"
                 "-1,b\r\n"
                 "35018,c\r\n"
                 "35021,d\r\n"
                 "7\r\n"
                 "99999,e,f\r\n"
                 "35017,g\r\n");
  LogCapture log;
  std::vector<CgViewEntry> list = LoadCgViewList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].number, 99999);
  EXPECT_EQ(list[1].number, 35017);
  // The other five lists are not there: the table reader may name the first missing one.
  EXPECT_EQ(log.lines.size() - log.CountFrom("CCsvReader"), 5u);

  CConfigData config;
  config.SetAutoSave(false);
  config.m_VariantMasks[35018] = 2;  // the hint window's tab
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "f.bmp", "e.bmp"}) config.MarkCgSeen(name, list);
  EXPECT_EQ(config.m_VariantMasks[35018], 2);
  EXPECT_EQ(config.m_CgSeen[99999], 1);
  EXPECT_EQ(config.m_CgSeen[7], 0);
}

TEST_F(ConfigDataTest, ReplaysSeenByTheirClosingEvent) {
  WriteFileBytes("cfg/playview1.txt",
                 "3,s01,p01,500,501\r\n"
                 "4,s02,p02,600,501\r\n"
                 "-1,s03,p03,700,701\r\n"
                 "100000,s04,p04,800,801\r\n"
                 "-2,s05,p05,900,901\r\n");
  WriteFileBytes("cfg/playview6.txt", "99999,s06,p06,1000,1001\r\n");
  LogCapture log;
  std::vector<PlayViewEntry> list = LoadPlayViewList();
  EXPECT_EQ(log.lines.size() - log.CountFrom("CCsvReader"), 2u);
  ASSERT_EQ(list.size(), 4u);

  CConfigData config;
  config.SetAutoSave(false);
  std::vector<uint8_t> before = Stored(config);
  config.MarkReplaySeen(701, list);
  config.MarkReplaySeen(801, list);
  config.MarkReplaySeen(901, list);
  config.MarkReplaySeen(12345, list);
  EXPECT_EQ(Stored(config), before);
  config.MarkReplaySeen(501, list);
  EXPECT_EQ(config.m_ReplaySeen[3], 1);
  EXPECT_EQ(config.m_ReplaySeen[4], 0);  // only the first row with that event counts
  config.MarkReplaySeen(1001, list);
  EXPECT_EQ(config.m_ReplaySeen[99999], 1);
}

TEST_F(ConfigDataTest, MissingListFilesGiveEmptyLists) {
  EXPECT_TRUE(LoadCgViewList().empty());
  EXPECT_TRUE(LoadPlayViewList().empty());
}

}  // namespace
