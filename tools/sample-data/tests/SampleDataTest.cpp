#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/tests/SampleInventory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/File.h"
#include "engine/graphics/picture/ImageFile.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "game/week/events/EventTable.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

std::string ReadThroughFile(const char* path) {
  CFile file;
  if (!file.Open(path)) return "<closed>";
  std::string out(static_cast<size_t>(file.GetSize()), '\0');
  if (!out.empty() && file.Read(out.data(), 1, static_cast<unsigned int>(out.size())) != out.size()) return "<short>";
  return out;
}

// The build writes the set with the tool (VELMORA_SAMPLE_GAME); the tests read a copy of it.
TEST(SampleData, TheToolWritesArchivesTheFileObjectReads) {
  testsupport::TempDir dir;
  std::string output = dir.Path() + "/data";
  ASSERT_TRUE(sampledata::WriteSampleGame(output));

  std::filesystem::current_path(output);
  EXPECT_TRUE(std::filesystem::exists("sample.pak"));
  EXPECT_TRUE(std::filesystem::exists("sample/single116120116.pak"));
  EXPECT_EQ(ReadThroughFile("sample\\readme.txt"), "Velmora sample data.\r\n");
  EXPECT_EQ(ReadThroughFile("sample\\表\\memo.txt"), "メモ\r\n");
  EXPECT_EQ(ReadThroughFile("SAMPLE\\Single.txt"), "stored alone\r\n");
  EXPECT_EQ(ReadThroughFile("sample\\loose.txt"), "a loose file\r\n");
  EXPECT_EQ(ReadThroughFile("sample\\empty.txt"), "");    // empty files are real blocks of nothing
  EXPECT_EQ(ReadThroughFile("sample\\nothing.txt"), "");

  CCsvReader reader;
  ASSERT_TRUE(reader.LoadFile("sample\\table\\numbers.csv"));
  std::string fields[3];
  ASSERT_TRUE(reader.ReadFields(3, fields));
  EXPECT_EQ(fields[1], "一");
  EXPECT_EQ(fields[2], "100");
}

TEST(SampleData, PicturesOpenLooseAndFromArchivesWithTheirPlanes) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteSampleGame(dir.Path()));
  struct Case {
    const char* name;
    int width, height;
    bool alpha;
  } cases[] = {
      {"bg\\sample_bg01.bmp", 800, 600, false},  {"bg\\sample_bg02.bmp", 800, 600, false},
      {"obj\\sample_chara.bmp", 300, 500, true}, {"obj\\sample_chara2.bmp", 240, 400, true},
      {"sys/title.bmp", 800, 600, true},          {"obj\\sample_palette.bmp", 320, 240, false},
      {"obj\\sample_300x200.bmp", 300, 200, false}, {"obj\\sample_1x1.bmp", 1, 1, false},
      {"obj\\sample_wide.bmp", 2000, 64, false},  {"obj\\sample_300x200a.bmp", 300, 200, true},
  };
  for (const Case& c : cases) {
    CImageFile image;
    ASSERT_TRUE(image.Open(c.name)) << c.name;
    int w = 0, h = 0;
    image.GetSize(&w, &h);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    EXPECT_EQ(image.GetBitCount(), 24) << c.name;
    EXPECT_EQ(image.GetAlpha() != nullptr, c.alpha) << c.name;
  }
  CImageFile one;
  ASSERT_TRUE(one.Open("obj\\sample_1x1.bmp"));
  EXPECT_EQ(one.GetBits()[0], 0x40);
  EXPECT_EQ(one.GetBits()[2], 0xC0);
}

TEST(SampleData, TheStartupTitleAndEndScreensFindTheirPicturesAndSounds) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteSampleGame(dir.Path()));
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {
      {"obj\\a000_000.bmp", 800, 600},  {"obj\\a000_001.bmp", 800, 600},  {"obj\\b000_000.bmp", 800, 80},
      {"obj\\b000_001.bmp", 800, 160},  {"obj\\b000_002.bmp", 640, 480},  {"obj\\b000_003.bmp", 2400, 432},
      {"obj\\b000_004.bmp", 128, 128},  {"obj\\b000_005.bmp", 256, 40},   {"obj\\b000_006.bmp", 272, 64},
      {"obj\\b000_007.bmp", 800, 200},  {"obj\\b000_008.bmp", 1760, 200}, {"obj\\b000_010.bmp", 352, 216},
      {"obj\\b000_011.bmp", 512, 200},  {"obj\\v_000_000.bmp", 800, 600}, {"obj\\v_000_001.bmp", 512, 200},
  };
  for (const Case& c : cases) {
    CImageFile image;
    ASSERT_TRUE(image.Open(c.name)) << c.name;
    int w = 0, h = 0;
    image.GetSize(&w, &h);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
  for (const char* sound : {"voice\\lu5_0000.ogg", "voice\\ta5_0000.ogg", "voice\\py5_0000.ogg", "voice\\me5_0000.ogg",
                            "voice\\cu5_0000.ogg", "voice\\pa5_0000.ogg", "voice\\ma5_0000.ogg", "se\\se_263.ogg",
                            "se\\se_476.ogg", "sys\\001.ogg", "sys\\002.ogg", "sys\\004.ogg", "sys\\006.ogg"})
    EXPECT_EQ(ReadThroughFile(sound).compare(0, 4, "OggS"), 0) << sound;
}

// What a text on a picture names that a player must not read: a file's path or name, or an
// English word for a state (empty when the text says nothing of the kind). Shift-JIS: a
// character's second byte may be a backslash or a letter, so two-byte characters are stepped over
// whole and end a word.
std::string FileNameOrStateWord(const std::string& text) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
      words.emplace_back();
    } else if (c == '\\') {
      return "a backslash";
    } else if (std::isalnum(c) || c == '_' || c == '.') {
      words.back() += static_cast<char>(c);
    } else {
      words.emplace_back();
    }
  }
  for (const std::string& word : words) {
    const size_t dot = word.rfind('.');
    if (dot != std::string::npos && dot + 1 < word.size() && std::isalpha(static_cast<unsigned char>(word[dot + 1])))
      return "the file " + word;
    bool letter = false, digit = false, underscore = false;
    for (char c : word) {
      letter |= std::isalpha(static_cast<unsigned char>(c)) != 0;
      digit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
      underscore |= c == '_';
    }
    // Figures with the money's G, and the CG of a gallery, are what the game itself writes.
    const bool money = word.size() > 1 && word.back() == 'G' && word.find_first_not_of("0123456789,") == word.size() - 1;
    if (money || word == "G" || word == "CG") continue;
    if (underscore || (letter && digit)) return "the file name " + word;
    if (letter) return "the English word " + word;
  }
  return "";
}

TEST(SampleData, TheTestOfWordsOnPicturesFindsFileNamesAndStateWords) {
  struct Case {
    const char* text;
    bool named;
  } cases[] = {
      {"obj\\b000_003.bmp strip 0", true}, {"b000_008 normal", true}, {"c000_017 0.2", true},
      {"frame 012", true},                 {"mov.pak", true},         {"sc01.ogg", true},
      {"ev04", true},                      {"na010", true},           {"on", true},
      {"j\\", true},                       {"1,200G", false},         {"12 / 30", false},
      {"CG", false},                       {"0.5", false},            {"ソフト", false},  // ソ ends in a backslash byte
      {"表示", false},                     {"3 月 2 週", false},      {"G", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOrStateWord(c.text).empty(), !c.named) << c.text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The pictures only the developer screens open or only the command samples their script picker
// plays show: none that a screen a player reaches opens, nor any a story script shows. The story's
// scripts are those the event table names and those the screens open by name.
std::set<std::string> DeveloperPictures(const sampledata::SampleDataWriter& writer) {
  using namespace sampleinventory;
  std::set<std::string> player, developer, story;
  for (const auto& [screen, paths] : ScreenInventory())
    for (const std::string& path : paths) (screen == kDeveloperScreens ? developer : player).insert(Lower(path));
  for (const std::string& path : NumberedInventory()) player.insert(Lower(path));
  // The layer samples' characters, which the command samples and the layers' own tests show.
  for (const char* character : sampledata::kSampleCharacters) {
    developer.insert(Lower(character));
    developer.insert("obj\\small\\" + Lower(character));
  }
  for (const std::string& path : player)
    if (path.rfind("scr\\", 0) == 0) story.insert(path);
  writer.ForEachFile([&](const std::string& path, const std::string& bytes) {
    if (Lower(path) != "cfg\\event.csv") return;
    CEventTable table;
    EXPECT_TRUE(table.LoadMemory(bytes.data(), static_cast<uint32_t>(bytes.size())));
    for (size_t i = 0; i < table.GetCount(); ++i) story.insert(Lower(table.GetRecord(i)->scriptPath));
  });
  size_t scripts = 0;
  writer.ForEachFile([&](const std::string& path, const std::string& bytes) {
    if (Lower(path).rfind("scr\\", 0) != 0 || !EndsWith(Lower(path), ".txt")) return;
    CAdvCommandControl script;
    ASSERT_TRUE(script.LoadScriptFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.c_str()))
        << path;
    ++scripts;
    for (const std::string& file : FilesAScriptOpens(script))
      if (EndsWith(file, ".bmp")) (story.count(Lower(path)) != 0 ? player : developer).insert(Lower(file));
  });
  EXPECT_GT(story.size(), 1u);
  EXPECT_GT(scripts, story.size()) << "the command samples are scripts too";
  for (const std::string& path : player) developer.erase(path);
  return developer;
}

// The pictures a player meets say what they are in words; only the developer screens' own
// pictures name their files, for the developer who checks what a script or effect loaded.
TEST(SampleData, NoPictureAPlayerMeetsShowsAFileNameOrAStateWord) {
  const sampledata::SampleDataWriter& writer = sampleinventory::SampleGameInMemory();
  ASSERT_FALSE(writer.DrawnTexts().empty());
  const std::set<std::string> developerFiles = DeveloperPictures(writer);
  for (const auto& [path, text] : writer.DrawnTexts()) {
    if (developerFiles.count(Lower(path)) != 0) continue;
    const std::string found = FileNameOrStateWord(text);
    EXPECT_TRUE(found.empty()) << path << " shows \"" << text << "\": " << found;
  }
}

// Asking for help, or mistyping an option, must never take the word for the output folder.
TEST(SampleData, HelpAndUnknownOptionsWriteNothing) {
  const std::vector<testsupport::ArgumentCase> cases = {
      {{"--help"}, 0, nullptr},
      {{"-h"}, 0, nullptr},
      {{"out", "--help"}, 0, nullptr},
      {{"--hepl"}, 2, "velmora-sample-data: unknown option --hepl\n"},
      {{"-o", "out"}, 2, "velmora-sample-data: unknown option -o\n"},
      {{"out", "-"}, 2, "velmora-sample-data: unknown option -\n"},
      {{}, 2, ""},
      {{"out", "more"}, 2, ""},
  };
  const std::string usage = "usage: velmora-sample-data OUTPUT-FOLDER\n";
  testsupport::ExpectArgumentsAnswered(VELMORA_SAMPLE_DATA_PROGRAM, usage, cases);
}

TEST(SampleData, AnUnwritableFolderFails) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("file", "");
  EXPECT_FALSE(sampledata::WriteSampleData(dir.Path() + "/file/below"));
}

}  // namespace
