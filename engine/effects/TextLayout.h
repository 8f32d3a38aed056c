// How a text sprite places Shift-JIS text, one picture per character: the walk that wraps lines
// at a byte limit and stops at a line limit, the joined pieces of dash runs, and the positions
// that put every picture's bottom on its line's bottom. Kept apart from the sprite so the rules
// can be checked without pictures.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Where a walk starts: the display line, the bytes and characters already on it, and the line
// feeds met since the last character placed.
struct TextLayoutStart {
  int line = 0;
  int column = 0;
  int index = 0;
  int pendingLineFeeds = 0;
};

// One placed character: its bytes, display line and index among the line's characters.
struct TextLayoutEntry {
  std::string character;
  int line = 0;
  int index = 0;
  bool operator==(const TextLayoutEntry& other) const = default;
};

// Walks text (carriage returns already removed) from start, calling place for each character
// that gets a picture. A line holds charsPerLine bytes (a double-byte character counts two and
// is tested before it is placed, so it may overhang by one byte); a line feed right after a wrap
// adds no line; the walk stops at the first line numbered maxLines. Answers the line feeds met
// since the last character placed.
int WalkTextLayout(const std::string& text, int charsPerLine, int maxLines, const TextLayoutStart& start,
                   const std::function<void(const std::string& character, int line, int index)>& place);

// The characters a text would place, carriage returns ignored; empty for maxLines 0 or less.
std::vector<TextLayoutEntry> LayoutText(const std::string& text, int charsPerLine, int maxLines);

// The line an appended text continues on: the last line, or the one the pending line feeds
// opened. A sprite without characters and line feeds starts at line 0.
int AppendStartLine(int lineCount, int pendingLineFeeds);

// "─" and "―", the characters drawn as one joined line when they run together.
bool IsDashCharacter(const std::string& character);

// The style a dash is rendered again in by its neighbours on its line: the first piece of a run
// 14xx, middle pieces 16xx, the last 13xx, x being the style's outlined number; the pieces but
// the last overlap the next by 2 pixels (advance correction -2). False when the dash stays as it
// is: alone, or in a style with no outlined numbers (0-2).
bool DashRunStyle(int style, bool dashBefore, bool dashAfter, int* newStyle, int* correction);

// A placed picture: in its line, size, style margin and advance correction; out its position.
struct TextLayoutBox {
  int line = 0;
  int width = 0;
  int height = 0;
  int marginX = 0;
  int marginY = 0;
  int advanceCorrection = 0;
  int x = 0;
  int y = 0;
};

// Positions boxes given in text order from line 0: lines stack by the tallest text on each
// (height less the margin) plus the gap, lines without boxes between others taking no room;
// each box starts where the previous one's text ended and sits on its line's bottom.
void PositionTextLayout(std::vector<TextLayoutBox>* boxes, int lineGap);

// How much larger than its text a picture of the style is placed: the shadow offset for styles
// 3-5, (2, 2) for 6-8, nothing otherwise.
std::pair<int, int> TextStyleMargin(int style, int shadowX, int shadowY);
