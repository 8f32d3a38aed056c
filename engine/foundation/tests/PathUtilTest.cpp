/*
 * Checks the path and string helpers and the file searches built on them, against literal inputs
 * and a temporary folder. The pure string tests come first: character handling, then splitting,
 * then joining and roots. The last two tests touch the disk: TempDir makes its folder the current
 * one, so the relative names below resolve inside it, and the results come back in backslash form.
 */
#include "engine/foundation/PathUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/foundation/FindFile.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/kernel/HostPath.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

// "ソ" is 83 5C and "表" 95 5C in Shift-JIS: their 5C is no separator.
TEST(PathUtil, StringRoutinesStepOverDoubleByteCharacters) {
  // The literal is split because a hex escape takes in following hex digits, so "\x5CD" would be
  // read as one escape.
  EXPECT_EQ(ToLowerSjis("ABC\x83\x5C" "D"), "abc\x83\x5C" "d");
  EXPECT_EQ(ToUpperSjis("ab\x83\x61"), "AB\x83\x61");
  // 2F is not a valid Shift-JIS trail byte, yet it stays: whatever follows a lead byte is stepped
  // over unread.
  EXPECT_EQ(ToBackslashes("a/b\x83/c"), "a\\b\x83/c");
  EXPECT_EQ(ToSlashes("a\\ソ\\b"), "a/ソ/b");
  // A leading pair survives because it marks a server path; later runs shrink to one.
  EXPECT_EQ(CollapseBackslashes("\\\\server\\\\share"), "\\\\server\\share");
  EXPECT_EQ(CollapseBackslashes("a\\\\\\b"), "a\\b");
  EXPECT_EQ(CollapseBackslashes("ソ\\\\b"), "ソ\\b");
  EXPECT_EQ(RemoveSpaces("a b\x83 c"), "ab\x83 c");
  EXPECT_EQ(RemoveTabs("\ta\tb"), "ab");
  EXPECT_EQ(RemoveCarriageReturns("a\r\nb\x83\r"), "a\nb\x83\r");
  EXPECT_EQ(ToCrLf("a\r\nb\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(IntToString(-42), "-42");
  EXPECT_EQ(FloatToString(1.5f), "1.50");
  // One final line break is dropped, not all of them.
  EXPECT_EQ(FormatString("%s=%d\n\n", "x", 3), "x=3\n");
}

TEST(PathUtil, ParentsAndSplits) {
  struct Parent {
    const char* path;
    const char* parent;
  } parents[] = {
      {"a\\b\\", "a"}, {"name", "name"}, {"\\\\server", "\\\\server"}, {"a/b/c.txt", "a\\b"},
      {"Z:\\Game", "Z:"}, {"表\\x", "表"},
  };
  // A trailing separator is ignored, slashes come back as backslashes, and a path with nothing
  // above it is its own parent.
  for (const Parent& p : parents) EXPECT_EQ(GetParentPath(p.path), p.parent) << p.path;

  std::string folder, name, base, extension;
  SplitPath("save\\cfg.sav", folder, name);
  EXPECT_EQ(folder, "save");
  EXPECT_EQ(name, "cfg.sav");
  // At the root the folder is the separator itself, so it can't be mistaken for having no folder.
  SplitPath("\\a.txt", folder, name);
  EXPECT_EQ(folder, "\\");
  // Unlike GetParentPath, the folder keeps the slashes it came with.
  SplitPath("Z:/x/ソ.txt", folder, name);
  EXPECT_EQ(folder, "Z:/x");
  EXPECT_EQ(name, "ソ.txt");
  // The last dot decides, so "a.b.OGG" gives "a.b" and "OGG", with the case kept and the folder
  // dropped.
  SplitFileName("dir\\a.b.OGG", base, extension);
  EXPECT_EQ(base, "a.b");
  EXPECT_EQ(extension, "OGG");
  SplitFileName("noext", base, extension);
  EXPECT_EQ(base, "noext");
  EXPECT_EQ(extension, "");
}

TEST(PathUtil, RelativeCombinedAndRootPaths) {
  EXPECT_EQ(CombinePath("game\\data", "..\\save\\a.sav"), "game\\save\\a.sav");
  // "." adds nothing, "a" is added, ".." takes it away again, then "b" is added.
  EXPECT_EQ(CombinePath("game", ".\\a\\..\\b"), "game\\b");
  EXPECT_EQ(CombinePath("game", "a\\.."), "game\\a\\..");  // a final ".." is a name
  EXPECT_EQ(CombinePath("game", "a//b\\"), "game\\a\\b\\");
  EXPECT_EQ(CombinePath("game", "表\\..\\ソ"), "game\\ソ");  // 0x5C trail bytes stay in their names
  EXPECT_EQ(CombinePath("game", ""), "");
  EXPECT_EQ(CombinePath("game", "Z:\\abs"), "Z:\\abs");
  EXPECT_EQ(MakeRelativePath("game\\data\\a.txt", "game\\data"), "a.txt");
  EXPECT_EQ(MakeRelativePath("game\\data\\a.txt", "game\\data\\"), "a.txt");
  // The prefix is compared with case, and a path outside the base gives an empty string.
  EXPECT_EQ(MakeRelativePath("game\\data\\a.txt", "Game\\data"), "");
  EXPECT_EQ(GetDriveRoot("Z:\\a\\b"), "Z:\\");
  EXPECT_EQ(GetDriveRoot("\\\\server\\share"), "\\");
  EXPECT_EQ(GetDriveRoot("a\\b"), "");
  EXPECT_TRUE(IsAbsolutePath("\\\\server"));
  EXPECT_TRUE(IsAbsolutePath("C:\\x"));
  EXPECT_FALSE(IsAbsolutePath("a\\b"));
  EXPECT_FALSE(IsAbsolutePath("a"));
  EXPECT_FALSE(IsAbsolutePath("\x83\x3A"));  // the only 3A is a trail byte
}

TEST(PathUtil, CreateDirectoriesMakesEveryLevelOnce) {
  TempDir dir;
  EXPECT_TRUE(CreateDirectories("save\\slot\\x"));
  EXPECT_TRUE(std::filesystem::is_directory("save/slot/x"));
  // Nothing was left to make, so false here does not mean the folder is missing.
  EXPECT_FALSE(CreateDirectories("save\\slot\\x"));
  EXPECT_FALSE(MakeDirectory(""));
  EXPECT_EQ(GetCurrentFolder(), platform::HostToWindowsPath(dir.Path()));
  EXPECT_EQ(GetFullPath("a/b"), GetCurrentFolder() + "\\a\\b");
  EXPECT_EQ(GetFullPath("Z:/x//y"), "Z:\\x\\y");
}

TEST(FindFileLists, FilesRecursivelyAndFolders) {
  TempDir dir;
  std::filesystem::create_directories("data/sub.d/deep");
  std::filesystem::create_directories("data/other");
  WriteFileBytes("data/a.d", "");
  WriteFileBytes("data/sub.d/b.d", "");
  WriteFileBytes("data/other/c.d", "");
  CDirectoryList files;
  files.FindFiles("data", "*.d", true);
  std::set<std::string> found;
  // A set, because the order in which a folder lists its entries is not fixed.
  for (int i = 0; i < files.GetCount(); ++i) found.insert(files.GetAt(i));
  // Only subfolders whose names match the pattern are entered.
  EXPECT_EQ(found, (std::set<std::string>{"data\\a.d", "data\\sub.d\\b.d"}));
  EXPECT_THROW(files.GetAt(5), std::out_of_range);
  CFolderList folders;
  folders.FindFolders("data");
  // Bare names come back, not paths, and "deep" is absent because only direct subfolders are
  // listed.
  std::set<std::string> names;
  for (int i = 0; i < folders.GetCount(); ++i) names.insert(folders.GetAt(i));
  EXPECT_EQ(names, (std::set<std::string>{"sub.d", "other"}));
  CFindFile find;
  EXPECT_TRUE(find.Exists("data\\*.d"));
  // The lookup ignores case and accepts a folder as well as a file.
  EXPECT_TRUE(find.Exists("DATA"));
  EXPECT_FALSE(find.Exists("nothing"));
  WIN32_FIND_DATAA data;
  // The last Exists found nothing, so there is no search to continue.
  EXPECT_FALSE(find.FindNext(&data));
}

}  // namespace
