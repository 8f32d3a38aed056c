/*
 * Tables of inputs and expected results pin three string helpers: one builds a lowercase path with
 * backslashes from a name, a folder and an extension, one turns a voice file's path into a
 * character number, and one compares strings by length and bytes. The cases are independent and
 * share no state.
 */
#include "game/shell/data/GameHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MakePath, FolderExtensionAndCase) {
  struct Case {
    const char* name;
    const char* folder;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"BGM_001", "Bgm", "OGG", "bgm\\bgm_001.ogg"},
      {"bgm\\bgm_001.ogg", "bgm", "ogg", "bgm\\bgm_001.ogg"},
      {"", "scr", "txt", ""},
      {"A/b", "scr", "txt", "scr\\a\\b.txt"},
      {"SCR\\x.TXT", "scr", "txt", "scr\\x.txt"},
      {"SCR/x", "scr/", "txt", "scr\\x.txt"},
      {"sub.d\\name", "scr", "txt", "scr\\sub.d\\name"},  // a dot in a folder part counts
      {"\\lead", "bg", "bmp", "bg\\lead.bmp"},           // the doubled separator collapses
      {"c001", "", "bmp", "c001.bmp"},
      {"c001", "", "", "c001"},
      {"scrx", "scr", "txt", "scr\\scrx.txt"},  // begins with the folder's letters, not the folder
  };
  for (const Case& c : cases) EXPECT_EQ(MakePath(c.name, c.folder, c.extension), c.expected) << c.name;
}

TEST(MakePath, DoubleByteCharactersAreNeverTakenApart) {
  // "表" ends in the byte of '\' and "ア" in the byte of 'A': neither is a separator or a capital.
  const std::string hyo = "\x95\x5C";
  // Lowercasing byte by byte would turn this 0x41 into 0x61 and so change the character; the lone
  // "BMP" beside it must still be lowered.
  const std::string a = "\x83\x41";
  EXPECT_EQ(MakePath("x", hyo, "bmp"), hyo + "\\x.bmp");
  EXPECT_EQ(MakePath(a, "", "BMP"), a + ".bmp");
  EXPECT_EQ(MakePath(hyo + "\\Y", hyo, "bmp"), hyo + "\\y.bmp");
}

TEST(VoiceNameToCharacter, CodesAfterTheVoiceFolder) {
  struct Case {
    const char* path;
    int expected;
  };
  // 15 is the answer for a path without a known code. The match is exact: a capital in the folder
  // or code, a forward slash, or one letter where two are needed all give 15.
  const Case cases[] = {
      {"voice\\lu5_0000.ogg", 0}, {"Voice\\lu5_0000.ogg", 15}, {"voice\\me", 1},    {"voice\\m", 15},
      {"voice\\zz_0001.ogg", 15}, {"voice\\ig9.ogg", 14},      {"voice\\cu", 2},    {"voice/lu5.ogg", 15},
      {"se\\lu5_0000.ogg", 15},   {"voice\\LU5_0000.ogg", 15}, {"voice\\wa01", 11}, {"", 15},
  };
  for (const Case& c : cases) EXPECT_EQ(VoiceNameToCharacter(c.path), c.expected) << c.path;
}

TEST(StringEquals, LengthAndBytes) {
  EXPECT_TRUE(StringEquals("abc", "abc"));
  EXPECT_FALSE(StringEquals("abc", "ABC"));
  EXPECT_FALSE(StringEquals("abc", "ab"));
  // The explicit length keeps the zero byte and the "c" after it, so a comparison that stopped at
  // the first zero would wrongly find "ab" equal.
  EXPECT_FALSE(StringEquals(std::string("ab\0c", 4), "ab"));
  EXPECT_TRUE(StringEquals("", ""));
  EXPECT_FALSE(StringEquals("", nullptr));
}

}  // namespace
