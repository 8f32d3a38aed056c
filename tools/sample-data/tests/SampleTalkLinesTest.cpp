// The sample story's lines as the talk window lays them out: the message window's text and the
// speech balloons wrap by their own column limits, so a line that is too long for its place
// breaks where the limit falls, and a closing mark may then open the next line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvCommandId.h"
#include "game/scenario/window/MessageText.h"
#include "game/scenario/window/TalkBalloon.h"
#include "tools/sample-data/tests/SampleInventory.h"

namespace {

// Marks that close what stands before them: none of them may open a line.
bool IsClosingMark(const std::string& character) {
  static const std::set<std::string> kMarks = {"、", "。", "，", "．", "：", "；", "？", "！", "）", "」", "』",
                                               "］", "｝", "〕", "〉", "》", "】", ",",  ".",  ":",  ";",  "?",
                                               "!",  ")",  "]",  "}"};
  return kMarks.count(character) != 0;
}

// How the text of a line breaks in its place: "" when every line opens with something other
// than a closing mark and nothing is cut off, else the lines as they fall.
std::string BadBreaks(CTextSprite& place, const std::string& text) {
  const std::vector<TextLayoutEntry> layout = place.GetLayout(text);
  std::vector<std::string> lines;
  bool bad = false;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i, ++characters) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
    if (c == '\n' || c == '\r') --characters;
  }
  for (const TextLayoutEntry& entry : layout) {
    if (static_cast<size_t>(entry.line) >= lines.size()) lines.resize(static_cast<size_t>(entry.line) + 1);
    lines[static_cast<size_t>(entry.line)] += entry.character;
    bad |= entry.index == 0 && IsClosingMark(entry.character);
  }
  bad |= layout.size() != characters;  // the rest went past the last line
  if (!bad) return "";
  std::string shown;
  for (const std::string& line : lines) shown += "[" + line + "]";
  return shown + (layout.size() != characters ? " cut off" : "");
}

TEST(SampleTalkLines, TheTestOfBreaksFindsAClosingMarkOpeningALine) {
  CMessageText window;
  CTextSprite& text = window.GetTextSprite();
  std::string full;  // 32 characters fill the window's 64 columns
  for (int i = 0; i < 32; ++i) full += "あ";
  EXPECT_EQ(BadBreaks(text, full), "");
  EXPECT_NE(BadBreaks(text, full + "。"), "") << "the full stop falls to the next line";
  EXPECT_EQ(BadBreaks(text, full.substr(2) + "。"), "");
  EXPECT_NE(BadBreaks(text, "あ\n」"), "") << "a line feed before it";
  EXPECT_NE(BadBreaks(text, full + full + full + "あ"), "") << "past the last line";
  CTalkBalloon balloon;
  EXPECT_NE(BadBreaks(balloon.GetTextSprite(), "ああああああああ、"), "") << "a balloon's line is 16 columns";
}

// Every line of every script in the set, in the message window or in its balloon.
TEST(SampleTalkLines, EveryLineOfTheSampleScriptsBreaksBeforeAWordAndFitsItsPlace) {
  const sampledata::SampleDataWriter& writer = sampleinventory::SampleGameInMemory();
  CMessageText window;
  CTalkBalloon balloon;
  const int windowLine = AdvCommandType(AdvCommandId::kLine);
  const int balloonLine = AdvCommandType(AdvCommandId::kBalloonLine);
  int lines = 0;
  writer.ForEachFile([&](const std::string& path, const std::string& bytes) {
    if (path.rfind("scr\\", 0) != 0) return;
    CAdvCommandControl script;
    ASSERT_TRUE(script.LoadScriptFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.c_str()))
        << path;
    for (int i = 0; i < script.GetCount(); ++i) {
      const CAdvCommand& command = *script.GetCommandAt(i);
      if (command.type != windowLine && command.type != balloonLine) continue;
      ++lines;
      CTextSprite& place = command.type == windowLine ? window.GetTextSprite() : balloon.GetTextSprite();
      const std::string breaks = BadBreaks(place, command.sargs[1]);
      EXPECT_TRUE(breaks.empty()) << path << " " << command.sargs[0] << ": " << breaks;
    }
  });
  EXPECT_GT(lines, 100);
}

}  // namespace
