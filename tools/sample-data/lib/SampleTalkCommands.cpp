#include "tools/sample-data/lib/SampleTalkCommands.h"

#include <cstdint>

#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace sampledata {

const char kTalkCommandsScript[] = "scr\\test\\talk_commands.txt";

namespace {

constexpr const char* kVoices[] = {"voice\\lu1_0001.ogg", "voice\\me1_0002.ogg", "voice\\pa1_0003.ogg"};

// Type 6's arguments in command order: s0 name, s1 text, s2 voice; a0 volume, a1 pan, a2 show
// effect, a3 show ms, a4 hide effect, a5 hide ms, a6 reveal, a7 placement, a8 x, a9 y, a10 frame,
// a11 balloon, a12 keep.
void Balloon(ScriptBuilder& s, int balloon, int placement, int x, int y, int frame, bool keep,
             const std::string& name, const std::string& text, const std::string& voice) {
  s.Add(6, {100, 0, 1, 300, 2, 300, 1, placement, x, y, frame, balloon, keep ? 1 : 0}, {name, text, voice});
}

ScriptBuilder TalkCommands() {
  ScriptBuilder s;
  s.Add(3);
  s.Add(5, {100, 0}, {"【ルチア】", "声つきの台詞です。", kVoices[0]});
  s.Add(5, {100, -500}, {"メル", "左から聞こえる声です。", kVoices[1]});
  s.Add(5, {100, 0}, {"", "声のない地の文です。", ""});
  s.Add(5, {100, 0}, {"パル", "声の欄が空の名前です。", "voice\\.ogg"});
  s.Add(4);
  // Balloons at the three placements, the first two kept while the next follows.
  Balloon(s, 0, 0, 100, 50, 0, true, "ルチア", "こっちよ！", kVoices[0]);
  Balloon(s, 1, 1, 300, 80, 1, true, "メル", "待って、\n今行くから。", kVoices[1]);
  Balloon(s, 2, 2, 0, 120, 2, false, "パル", "ふたりとも\n元気だなあ。", kVoices[2]);
  s.Add(7, {2});
  Balloon(s, 3, 1, 100, 50, 0, false, "", "……。", "");
  s.Add(8);
  s.Add(3);
  s.Add(5, {100, 0}, {"ルチア", "おしまい。", ""});
  return s;
}

}  // namespace

std::vector<std::string> TalkCommandVoices() { return {std::begin(kVoices), std::end(kVoices)}; }

std::vector<std::string> SampleReportTexts() {
  return {
      "今月の仕事量が 120 (+10) になりました。\n所持金が 3500 (+500) になりました。\n体力が 80 (-5) になりました。",
      "今月の仕事量が 130 (+10) になりました。\n所持金が 4000 (+500) になりました。\n体力が 75 (-5) になりました。\n"
      "家事が 42 (+2) になりました。\nミオナの成長が 12 (+1) になりました。",
      "今月の仕事量が 140 (+10) になりました。\n所持金が 4500 (+500) になりました。\n体力が 70 (-5) になりました。\n"
      "家事が 44 (+2) になりました。\n料理が 31 (+1) になりました。\n芸術が 18 (+1) になりました。\n"
      "メルとの友好が 55 (+3) になりました。\nミオナの成長が 13 (+1) になりました。",
  };
}

void AddTalkCommandSamples(SampleDataWriter& writer) {
  AddScript(writer, kTalkCommandsScript, TalkCommands());
  for (size_t i = 0; i < std::size(kVoices); ++i)
    writer.AddPlain(kVoices[i], OggBytes(MakeVoice(22050, 0.6 + 0.2 * static_cast<double>(i))));
}

}  // namespace sampledata
