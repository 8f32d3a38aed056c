/*
 * Turns the parts of a split or folded path into one bracketed string, so that a table row can
 * show where the path was cut. Joined also writes a '/' after a part that had a separator behind
 * it, while Folded shows the names left once dots are resolved.
 */
#include "platform/kernel/PathComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PathSyntax;

std::string Joined(std::string_view path, PathSyntax syntax) {
  std::string out;
  for (const platform::PathComponent& part : platform::SplitPathComponents(path, syntax)) {
    out.append("[").append(part.name).append("]");
    if (part.separated) out += "/";
  }
  return out;
}

std::string Folded(std::string_view path, PathSyntax syntax) {
  std::string out;
  for (std::string_view part : platform::FoldPathComponents(path, syntax)) out.append("[").append(part).append("]");
  return out;
}

TEST(PathComponents, WindowsPathsSplitAtEitherSeparatorButNeverAtATrailByte) {
  // An empty path has no parts, a trailing separator marks the last part without adding an empty
  // one, and two leading separators give two empty parts.
  struct Case {
    const char* path;
    const char* split;
  } cases[] = {
      {"", ""},
      {"a", "[a]"},
      {"a\\b/c", "[a]/[b]/[c]"},
      {"a\\", "[a]/"},
      {"\\\\srv\\x", "[]/[]/[srv]/[x]"},
      {"ソ\\表", "[ソ]/[表]"},  // both end in 0x5C
      {"表", "[表]"},
      {"a\x81", "[a\x81]"},  // a lead byte with nothing after it
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(c.path, PathSyntax::kWindows), c.split) << c.path;
  EXPECT_TRUE(platform::EndsWithPathSeparator("a\\", PathSyntax::kWindows));
  // The last byte is 0x5C, but it is the second half of a two-byte character.
  EXPECT_FALSE(platform::EndsWithPathSeparator("表", PathSyntax::kWindows));
}

TEST(PathComponents, HostPathsSplitOnlyAtSlashes) {
  // U+0101 is C4 81 in UTF-8: the 0x81 there is no Shift-JIS lead byte, the '/' after it splits.
  EXPECT_EQ(Joined(u8"/\u0101/b\\c", PathSyntax::kHost), u8"[]/[\u0101]/[b\\c]");
}

TEST(PathComponents, FoldingDropsDotsAndEmptyPartsAndLetsDotDotTakeOneBack) {
  // A ".." with nothing before it is dropped, so "..\..\a" folds to "a" alone.
  struct Case {
    const char* path;
    const char* folded;
  } cases[] = {
      {"a\\.\\b\\..\\c", "[a][c]"},
      {"..\\..\\a", "[a]"},
      {"a\\\\b\\", "[a][b]"},
      {"a\\..", ""},
      {"ソ\\..\\表", "[表]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Folded(c.path, PathSyntax::kWindows), c.folded) << c.path;
  EXPECT_EQ(Folded("/x/./y/../z", PathSyntax::kHost), "[x][z]");
}

}  // namespace
