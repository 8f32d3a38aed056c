/*
 * Turns text into line and index placements, and finished picture sizes into pixel positions. The
 * walk counts bytes to assign lines, the dash rule picks a joined style from a piece's neighbours,
 * and the positioning pass runs last, on the sizes of the rendered pictures. Nothing is kept
 * between calls: an append resumes only through the start values and the returned line feed count.
 */
#include "engine/effects/TextLayout.h"

#include <algorithm>
#include <map>

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SystemUtil.h"

int WalkTextLayout(const std::string& text, int charsPerLine, int maxLines, const TextLayoutStart& start,
                   const std::function<void(const std::string& character, int line, int index)>& place) {
  int line = start.line;
  int column = start.column;
  int index = start.index;
  int pending = start.pendingLineFeeds;
  // A start past the last line (the limit lowered since) places nothing.
  if (line < 0 || line >= maxLines) return pending;
  const size_t size = text.size();
  for (size_t p = 0; p < size; ++p, ++column, ++index) {
    bool wrapped = false;
    if (column >= charsPerLine) {
      ++line;
      column = 0;
      index = 0;
      if (line >= maxLines) break;
      wrapped = true;
    }
    const bool lead = IsSjisLeadByte(static_cast<unsigned char>(text[p]));
    if (!lead && text[p] == '\n') {
      // The loop header adds one to both after the continue, so the next character starts at 0.
      column = -1;
      index = -1;
      if (!wrapped && ++line >= maxLines) break;
      ++pending;
      continue;
    }
    pending = 0;
    if (lead && p + 1 >= size) break;
    place(text.substr(p, lead ? 2 : 1), line, index);
    if (lead) ++column, ++p;
  }
  return pending;
}

std::vector<TextLayoutEntry> LayoutText(const std::string& text, int charsPerLine, int maxLines) {
  std::vector<TextLayoutEntry> entries;
  if (maxLines <= 0) return entries;
  WalkTextLayout(RemoveCarriageReturns(text), charsPerLine, maxLines, TextLayoutStart{},
                 [&entries](const std::string& character, int line, int index) {
                   entries.push_back({character, line, index});
                 });
  return entries;
}

int AppendStartLine(int lineCount, int pendingLineFeeds) { return std::max(0, lineCount + pendingLineFeeds - 1); }

// The walk hands over at most two bytes, so these literals match only when they are compiled as
// Shift-JIS.
bool IsDashCharacter(const std::string& character) { return character == "─" || character == "―"; }

// The last piece of a run leaves *correction unwritten, so the caller must initialise it.
bool DashRunStyle(int style, bool dashBefore, bool dashAfter, int* newStyle, int* correction) {
  const int base = style - style % 3;
  // Styles 0-2 have no outlined family: their pieces would not render at all.
  if (base < 3 || base > 6 || (!dashBefore && !dashAfter)) return false;
  if (dashBefore && dashAfter) {
    *newStyle = base + 1600;
    *correction = -2;
  } else if (dashBefore) {
    *newStyle = base + 1300;
  } else {
    *newStyle = base + 1400;
    *correction = -2;
  }
  return true;
}

void PositionTextLayout(std::vector<TextLayoutBox>* boxes, int lineGap) {
  std::map<int, int> lineHeights;
  for (const TextLayoutBox& box : *boxes) {
    int& height = lineHeights[box.line];
    height = std::max(height, box.height - box.marginY);
  }
  int lineTop = 0, x = 0;
  int current = 0;
  for (TextLayoutBox& box : *boxes) {
    if (box.line != current) {
      lineTop += lineHeights[current] + lineGap;
      x = 0;
      current = box.line;
    }
    box.x = x;
    // Heights 24 and 26 with margins 0 and 2 give a line height of 24 and y of 0 and -2: both
    // bottoms meet at 24.
    box.y = lineTop + lineHeights[box.line] - box.height;
    x += box.advanceCorrection + box.width - box.marginX;
  }
}

std::pair<int, int> TextStyleMargin(int style, int shadowX, int shadowY) {
  if (style >= 3 && style <= 5) return {shadowX, shadowY};
  if (style >= 6 && style <= 8) return {2, 2};
  return {0, 0};
}
