#include "engine/effects/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/tests/TextSamples.h"

namespace {

// The (line, index) of every placed character.
std::vector<std::pair<int, int>> Places(const std::string& text, int charsPerLine = 40, int maxLines = 3) {
  std::vector<std::pair<int, int>> places;
  for (const TextLayoutEntry& e : LayoutText(text, charsPerLine, maxLines)) places.push_back({e.line, e.index});
  return places;
}

TEST(TextLayout, LinesWrapAtTheByteLimit) {
  auto wide = Places(Repeat("字", 21));
  ASSERT_EQ(wide.size(), 21u);
  EXPECT_EQ(wide[19], std::make_pair(0, 19));
  EXPECT_EQ(wide[20], std::make_pair(1, 0)) << "the 21st double-byte character starts line 1";
  auto narrow = Places(Repeat("a", 41));
  EXPECT_EQ(narrow[39], std::make_pair(0, 39));
  EXPECT_EQ(narrow[40], std::make_pair(1, 0));

  // A double-byte character with one byte of room stays on the line and overhangs it.
  EXPECT_EQ(Places("ab字c", 3), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
  EXPECT_EQ(Places("a字b", 3), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
}

TEST(TextLayout, LineFeedsOpenLinesExceptRightAfterAWrap) {
  const std::vector<TextLayoutEntry> entries = LayoutText("ab\ncd", 40, 3);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2], (TextLayoutEntry{"c", 1, 0}));
  EXPECT_EQ(entries[3], (TextLayoutEntry{"d", 1, 1}));

  auto afterWrap = Places(Repeat("a", 40) + "\nb");
  EXPECT_EQ(afterWrap.back(), std::make_pair(1, 0)) << "the wrap already opened line 1";
  EXPECT_EQ(Places("A\n\nB").back(), std::make_pair(2, 0));
  EXPECT_EQ(Places("a\r\nb\rc"), Places("a\nbc")) << "carriage returns are never characters";
}

TEST(TextLayout, TheLineLimitEndsTheWalk) {
  EXPECT_EQ(Places("a\nb\nc\nd").size(), 3u) << "the line feed that would open line 3 ends it";
  EXPECT_EQ(Places(Repeat("a", 130)).size(), 120u);
  EXPECT_TRUE(Places("abc", 40, 0).empty());
  EXPECT_EQ(Places("ab", 0, 3), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}})) << "no room: every character wraps";
}

TEST(TextLayout, DoubleByteCharactersAreWholeWhateverTheirTrailByte) {
  // 0x5C and 0x7C trail bytes are not backslash or bar; a lead byte at the very end is dropped.
  const std::vector<TextLayoutEntry> entries = LayoutText("表\n\x83\x7C" "a\x88", 40, 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].character, "表");
  EXPECT_EQ(entries[1], (TextLayoutEntry{"\x83\x7C", 1, 0}));
  EXPECT_EQ(entries[2], (TextLayoutEntry{"a", 1, 1}));
}

TEST(TextLayout, AppendingContinuesWhereTheLastCharacterWent) {
  std::vector<TextLayoutEntry> placed;
  auto collect = [&placed](const std::string& c, int line, int index) { placed.push_back({c, line, index}); };
  EXPECT_EQ(WalkTextLayout("ab\n\n", 40, 3, {}, collect), 2) << "line feeds pending after the last character";
  EXPECT_EQ(WalkTextLayout("ab\nc", 40, 3, {}, collect), 0);

  // Two line feeds pending after one line: the appended text starts on line 2 at its start.
  placed.clear();
  TextLayoutStart start{AppendStartLine(1, 2), 0, 0, 2};
  WalkTextLayout("x", 40, 3, start, collect);
  EXPECT_EQ(placed, (std::vector<TextLayoutEntry>{{"x", 2, 0}}));

  // Nothing placed and nothing pending: line 0, not the line before it.
  EXPECT_EQ(AppendStartLine(0, 0), 0);
  EXPECT_EQ(AppendStartLine(2, 0), 1);
  placed.clear();
  WalkTextLayout("y", 40, 3, TextLayoutStart{AppendStartLine(0, 0), 0, 0, 0}, collect);
  EXPECT_EQ(placed, (std::vector<TextLayoutEntry>{{"y", 0, 0}}));

  // A start past the line limit (lowered since) places nothing.
  placed.clear();
  WalkTextLayout("z", 40, 2, TextLayoutStart{2, 0, 0, 0}, collect);
  EXPECT_TRUE(placed.empty());
}

TEST(TextLayout, DashRunsBecomeJoinedPieces) {
  EXPECT_TRUE(IsDashCharacter("─"));
  EXPECT_TRUE(IsDashCharacter("―"));
  EXPECT_FALSE(IsDashCharacter("ー"));
  EXPECT_FALSE(IsDashCharacter("-"));

  struct Case {
    int style;
    bool before, after;
    bool changed;
    int newStyle, correction;
  };
  const Case cases[] = {
      {8, false, true, true, 1406, -2}, {8, true, true, true, 1606, -2}, {8, true, false, true, 1306, 0},
      {8, false, false, false, 0, 0},   {7, false, true, true, 1406, -2}, {4, true, true, true, 1603, -2},
      {3, true, false, true, 1303, 0},  {0, true, true, false, 0, 0},     {2, false, true, false, 0, 0},
      {1206, true, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    int style = 0, correction = 0;
    EXPECT_EQ(DashRunStyle(c.style, c.before, c.after, &style, &correction), c.changed);
    EXPECT_EQ(style, c.newStyle);
    EXPECT_EQ(correction, c.correction);
  }
}

TEST(TextLayout, ThreeDashesOverlapTheirNeighboursByTwoPixels) {
  // "a───b" in style 8: the dashes' pieces are 1406, 1606 and 1306 and the first two advance
  // 2 pixels less than their width.
  const std::vector<TextLayoutEntry> entries = LayoutText("a───b", 40, 3);
  ASSERT_EQ(entries.size(), 5u);
  std::vector<int> styles(entries.size(), 8);
  std::vector<TextLayoutBox> boxes(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    boxes[i] = {entries[i].line, 14, 18, 2, 2, 0, 0, 0};
    if (!IsDashCharacter(entries[i].character)) continue;
    const bool before = i > 0 && IsDashCharacter(entries[i - 1].character) && entries[i - 1].line == entries[i].line;
    const bool after = i + 1 < entries.size() && IsDashCharacter(entries[i + 1].character) &&
                       entries[i + 1].line == entries[i].line;
    DashRunStyle(8, before, after, &styles[i], &boxes[i].advanceCorrection);
  }
  EXPECT_EQ(styles, (std::vector<int>{8, 1406, 1606, 1306, 8}));
  PositionTextLayout(&boxes, 4);
  std::vector<int> xs;
  for (const TextLayoutBox& box : boxes) xs.push_back(box.x);
  EXPECT_EQ(xs, (std::vector<int>{0, 12, 22, 32, 44}));
}

TEST(TextLayout, PicturesSitOnTheirLinesBottom) {
  // Line 0: a 20-high picture and a 14-high one (margin 2 each), line 2 (line 1 empty): one.
  std::vector<TextLayoutBox> boxes = {
      {0, 10, 22, 2, 2, 0, 0, 0},
      {0, 8, 16, 2, 2, 0, 0, 0},
      {2, 9, 12, 0, 0, 0, 0, 0},
  };
  PositionTextLayout(&boxes, 4);
  EXPECT_EQ(boxes[0].x, 0);
  EXPECT_EQ(boxes[0].y, -2) << "the margin reaches above the line";
  EXPECT_EQ(boxes[1].x, 8);
  EXPECT_EQ(boxes[1].y, 20 - 16) << "bottoms on the line's bottom";
  EXPECT_EQ(boxes[2].x, 0);
  EXPECT_EQ(boxes[2].y, 20 + 4) << "the empty line takes no room";

  // "A\n\nB" puts B where "A\nB" does.
  std::vector<TextLayoutBox> skipped = {{0, 8, 16, 0, 0, 0, 0, 0}, {2, 8, 16, 0, 0, 0, 0, 0}};
  std::vector<TextLayoutBox> plain = {{0, 8, 16, 0, 0, 0, 0, 0}, {1, 8, 16, 0, 0, 0, 0, 0}};
  PositionTextLayout(&skipped, 4);
  PositionTextLayout(&plain, 4);
  EXPECT_EQ(skipped[1].y, plain[1].y);

  // A text that starts with a line feed leaves line 0's gap above it.
  std::vector<TextLayoutBox> late = {{1, 8, 16, 0, 0, 0, 0, 0}};
  PositionTextLayout(&late, 4);
  EXPECT_EQ(late[0].y, 4);
}

TEST(TextLayout, StyleMarginsFollowTheStyle) {
  EXPECT_EQ(TextStyleMargin(4, -3, 5), std::make_pair(-3, 5));
  EXPECT_EQ(TextStyleMargin(3, 2, 2), std::make_pair(2, 2));
  EXPECT_EQ(TextStyleMargin(8, -3, 5), std::make_pair(2, 2));
  EXPECT_EQ(TextStyleMargin(0, -3, 5), std::make_pair(0, 0));
  EXPECT_EQ(TextStyleMargin(1106, -3, 5), std::make_pair(0, 0));
}

}  // namespace
