#include "tools/sample-data/lib/SampleScripts.h"

#include "tools/sample-data/lib/SampleBytes.h"
#include <cstdio>
#include <cstring>

namespace sampledata {

// ---------------------------------------------------------------------------------------------
// The file format: the signature with its NUL, the command count, then per command its id, the
// editor's two numbers, type, 32 integer arguments, next id, 16 links, name and 32 texts; every
// number 4 bytes little-endian, every text an int32 length counting its final NUL, then the
// text and the NUL.

namespace {

constexpr char kSignature[] = "RAVOSDK_ADVSCRIPT2";

void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
}

}  // namespace

ScriptBuilder::ScriptBuilder() {
  Command start{};
  start.id = 1;
  m_Commands.push_back(start);
}

uint32_t ScriptBuilder::Add(int type, std::vector<int32_t> args, std::vector<std::string> texts) {
  Command command{};
  // Ids run 3, 4, 5...: 2 is never handed out, as the editor numbers from above it.
  command.id = m_Commands.size() == 1 ? 3 : m_Commands.back().id + 1;
  command.type = type;
  for (size_t i = 0; i < args.size() && i < 32; ++i) command.args[i] = args[i];
  for (size_t i = 0; i < texts.size() && i < 32; ++i) command.texts[i] = texts[i];
  m_Commands.back().nextId = command.id;
  m_Commands.push_back(command);
  return command.id;
}

ScriptBuilder::Command* ScriptBuilder::_Find(uint32_t id) {
  for (Command& command : m_Commands)
    if (command.id == id) return &command;
  return nullptr;
}

void ScriptBuilder::SetLink(uint32_t id, int slot, uint32_t target) {
  if (Command* command = _Find(id); command != nullptr && slot >= 0 && slot < 16) command->links[slot] = target;
}

void ScriptBuilder::SetNext(uint32_t id, uint32_t next) {
  if (Command* command = _Find(id)) command->nextId = next;
}

uint32_t ScriptBuilder::LastId() const { return m_Commands.back().id; }

std::string ScriptBuilder::_Write(const std::vector<const Command*>& order) const {
  std::string out(kSignature, sizeof kSignature);
  PutU32(out, static_cast<uint32_t>(order.size()));
  for (const Command* c : order) {
    PutU32(out, c->id);
    PutU32(out, 0);  // the editor's two numbers
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(c->type));
    for (int32_t arg : c->args) PutU32(out, static_cast<uint32_t>(arg));
    PutU32(out, c->nextId);
    for (uint32_t link : c->links) PutU32(out, link);
    char name[32];
    std::snprintf(name, sizeof name, "cmd%u", c->id);
    PutText(out, c->id == 1 ? "start" : name);
    for (const std::string& text : c->texts) PutText(out, text);
  }
  return out;
}

std::string ScriptBuilder::Bytes() const {
  std::vector<const Command*> order;
  for (const Command& c : m_Commands) order.push_back(&c);
  return _Write(order);
}

std::string ScriptBuilder::BytesInReverseOrder() const {
  std::vector<const Command*> order = {&m_Commands.front()};
  for (size_t i = m_Commands.size(); i-- > 1;) order.push_back(&m_Commands[i]);
  return _Write(order);
}

std::string StoryScriptPath(int category, int number) {
  char path[64];
  std::snprintf(path, sizeof path, "scr\\category_%03d\\sc_%03d_%03d.txt", category, category, number);
  return path;
}

void AddScript(SampleDataWriter& writer, const std::string& path, const ScriptBuilder& script) {
  writer.AddToDirectoryPak("scr", path.substr(std::strlen("scr\\")), script.Bytes());
}

// ---------------------------------------------------------------------------------------------
// The commands by what they do, each taking its arguments in the order the command reads them.

namespace {

// Lines and windows.
void ShowWindow(ScriptBuilder& s) { s.Add(3); }
void HideWindow(ScriptBuilder& s) { s.Add(4); }
void Talk(ScriptBuilder& s, const std::string& speaker, const std::string& text, const std::string& voice = "") {
  s.Add(5, {1000, 0}, {speaker, text, voice});
}
// A balloon at (x, y), shown and hidden by fade (effect 1) over 300 ms, revealed by character.
void FadingBalloon(ScriptBuilder& s, int index, int x, int y, const std::string& speaker, const std::string& text) {
  s.Add(6, {1000, 0, 1, 300, 1, 300, 1, 0, x, y, 0, index, 0}, {speaker, text, ""});
}
void HideBalloon(ScriptBuilder& s, int index) { s.Add(7, {index}); }
void HideBalloons(ScriptBuilder& s) { s.Add(8); }
// Waits ms, or until the player decides.
void Wait(ScriptBuilder& s, int ms) { s.Add(2, {ms, 0, 0, 1, 0}); }

// Pictures. Places: 0 centre, 1 left, 2 right.
void Transition(ScriptBuilder& s, int id, int ms, const std::string& rule = "", int level = 0) {
  s.Add(9, {id, ms, level}, {rule});
}
void Backdrop(ScriptBuilder& s, const std::string& picture) { s.Add(10, {}, {picture}); }
void Background(ScriptBuilder& s, const std::string& picture) { s.Add(11, {}, {picture}); }
void BackgroundColour(ScriptBuilder& s, int r, int g, int b) { s.Add(12, {r, g, b}); }
void Character(ScriptBuilder& s, int place, const std::string& picture) { s.Add(13, {place, 0, 0, 0}, {picture}); }
void RemoveCharacter(ScriptBuilder& s, int place) { s.Add(14, {place}); }
// A picture at a layer key, placed at the bottom centre, faded in over 500 ms.
void Picture(ScriptBuilder& s, int key, const std::string& picture) { s.Add(15, {1, 0, 0, key, 1, 1, 500}, {picture}); }
void Animation(ScriptBuilder& s, int key, const std::string& strip, int frames, int wait) {
  s.Add(16, {0, 100, 100, key, 0, 0, 0, frames, wait, 1}, {strip});
}
void HidePicture(ScriptBuilder& s, int key) { s.Add(17, {key, 1, 1, 500}); }
// Moves a key's layer by (dx, dy), scales it by half about its middle, turns it and makes it
// half transparent.
void Transform(ScriptBuilder& s, int key, int dx, int dy) {
  s.Add(18, {0, dx, dy, key, 500, 500, 0, 0, 1, 1, 64, 0, 0, 1, 1, 128, 1, 1, 1, 1});
}
void KeyFrames(ScriptBuilder& s, int key, const std::string& keys, bool loop) {
  s.Add(19, {key, loop ? 1 : 0}, {keys});
}
void StopKeyFrames(ScriptBuilder& s, int key) { s.Add(20, {key}); }
void RemoveCharacters(ScriptBuilder& s) { s.Add(21); }
void ClearPictures(ScriptBuilder& s) { s.Add(22); }
void NoiseOn(ScriptBuilder& s) { s.Add(51); }
void NoiseOff(ScriptBuilder& s) { s.Add(52); }
void Quake(ScriptBuilder& s, int mode) { s.Add(53, {mode}); }
void StopQuake(ScriptBuilder& s) { s.Add(54); }

// Sound. Groups: music 30.., effects 35.., voices 41..; volumes 0..1000, pans -1000..1000.
void Music(ScriptBuilder& s, int channel, const std::string& file, int volume = 1000) {
  s.Add(30, {channel, volume, 0, 1000}, {file});
}
void StopMusic(ScriptBuilder& s, int channel, int fadeMs) { s.Add(31, {channel, fadeMs}); }
void StopAllMusic(ScriptBuilder& s, int fadeMs) { s.Add(32, {0, fadeMs}); }
void FadeMusicVolume(ScriptBuilder& s, int channel, int volume, int ms) { s.Add(33, {channel, volume, ms}); }
void FadeMusicPan(ScriptBuilder& s, int channel, int pan, int ms) { s.Add(34, {channel, pan, ms}); }
void Effect(ScriptBuilder& s, int channel, const std::string& file, int times = 1) {
  s.Add(35, {channel, 1000, 0, 0, times}, {file});
}
void StopEffect(ScriptBuilder& s, int channel, int fadeMs) { s.Add(36, {channel, fadeMs}); }
void StopAllEffects(ScriptBuilder& s, int fadeMs) { s.Add(37, {0, fadeMs}); }
void FadeEffectVolume(ScriptBuilder& s, int channel, int volume, int ms) { s.Add(38, {channel, volume, ms}); }
void FadeEffectPan(ScriptBuilder& s, int channel, int pan, int ms) { s.Add(39, {channel, pan, ms}); }
void StopAllSound(ScriptBuilder& s, int fadeMs) { s.Add(40, {0, fadeMs}); }
void Voice(ScriptBuilder& s, int channel, const std::string& file) { s.Add(41, {channel, 1000, 0, 0, 1}, {file}); }
void StopVoice(ScriptBuilder& s, int channel, int fadeMs) { s.Add(42, {channel, fadeMs}); }
void StopAllVoices(ScriptBuilder& s, int fadeMs) { s.Add(43, {0, fadeMs}); }
void FadeVoiceVolume(ScriptBuilder& s, int channel, int volume, int ms) { s.Add(44, {channel, volume, ms}); }
void FadeVoicePan(ScriptBuilder& s, int channel, int pan, int ms) { s.Add(45, {channel, pan, ms}); }
// Lists: one name a line, without folder and extension.
void MusicList(ScriptBuilder& s, int channel, const std::string& names) { s.Add(46, {channel, 1000, 0, 500}, {names}); }
void EffectList(ScriptBuilder& s, int channel, const std::string& names) {
  s.Add(47, {channel, 1000, 0, 0, 1}, {names});
}
void VoiceList(ScriptBuilder& s, int channel, const std::string& names) {
  s.Add(48, {channel, 1000, 0, 0, 1}, {names});
}

// Flow.
void Nothing(ScriptBuilder& s) { s.Add(0); }
void Mark(ScriptBuilder& s) { s.Add(1); }
void FadeThrough(ScriptBuilder& s, int ms, int r, int g, int b) { s.Add(50, {ms, r, g, b}); }
// Jumps to target while an event replay plays; the target is set once it exists.
uint32_t ReplayJump(ScriptBuilder& s) { return s.Add(60); }
void MonthReport(ScriptBuilder& s) { s.Add(70); }

// ---------------------------------------------------------------------------------------------
// The scripts.

ScriptBuilder EveryCommand() {
  ScriptBuilder s;
  Nothing(s);
  Mark(s);
  BackgroundColour(s, 0, 0, 0);
  Background(s, "bg\\sample_bg01.bmp");
  Backdrop(s, "bg\\bg13m.bmp");
  Character(s, 0, "obj\\sample_chara.bmp");
  Transition(s, 1, 500);
  Transition(s, 40, 800, "sys\\rule_01.bmp", 64);
  ShowWindow(s);
  Talk(s, "サフィラ", "全ての命令を一度ずつ試します。", "voice\\na5_0000.ogg");
  Wait(s, 500);
  FadingBalloon(s, 0, 120, 80, "ロミカ", "吹き出しです。");
  HideBalloon(s, 0);
  HideBalloons(s);
  HideWindow(s);
  RemoveCharacter(s, 0);
  Picture(s, 500, "obj\\sample_300x200.bmp");
  Animation(s, 510, "obj\\b000_003.bmp", 4, 6);
  Transform(s, 500, 40, -20);
  KeyFrames(s, 500, "pos_x,400,0,60\r\npos_x,0,60,60\r\n", true);
  StopKeyFrames(s, 500);
  HidePicture(s, 510);
  RemoveCharacters(s);
  ClearPictures(s);
  Music(s, 0, "bgm\\bgm_001.ogg");
  FadeMusicVolume(s, 0, 500, 1000);
  FadeMusicPan(s, 0, -500, 1000);
  StopMusic(s, 0, 300);
  StopAllMusic(s, 0);
  Effect(s, 0, "se\\se_220.ogg");
  FadeEffectVolume(s, 0, 800, 200);
  FadeEffectPan(s, 0, 300, 200);
  StopEffect(s, 0, 100);
  StopAllEffects(s, 0);
  StopAllSound(s, 200);
  Voice(s, 0, "voice\\na5_0002.ogg");
  FadeVoiceVolume(s, 0, 600, 300);
  FadeVoicePan(s, 0, 0, 300);
  StopVoice(s, 0, 100);
  StopAllVoices(s, 0);
  MusicList(s, 1, "bgm_001\r\nbgm_002");
  EffectList(s, 1, "se_220\r\nse_27b");
  VoiceList(s, 1, "na5_0000\r\nna5_0002");
  FadeThrough(s, 500, 255, 255, 255);
  NoiseOn(s);
  Quake(s, 1);
  StopQuake(s);
  NoiseOff(s);
  const uint32_t jump = ReplayJump(s);
  Nothing(s);  // jumped over in a replay
  s.SetLink(jump, 0, s.Add(1));
  MonthReport(s);
  return s;
}

// The two scripts of a new game's first events: the prologue before the opening movie and the
// scene after it.
ScriptBuilder Prologue() {
  ScriptBuilder s;
  BackgroundColour(s, 0, 0, 0);
  Transition(s, 1, 1000);
  Music(s, 0, "bgm\\bgm_001.ogg", 800);
  Background(s, "bg\\sample_bg01.bmp");
  Transition(s, 1, 1500);
  ShowWindow(s);
  Talk(s, "", "春。丘の上の小さな村に、一通の手紙が届いた。");
  Talk(s, "サフィラ", "ようこそ、ヴェルモラへ。今日からここがあなたの家よ。", "voice\\na5_0000.ogg");
  Character(s, 0, "obj\\sample_chara.bmp");
  Transition(s, 1, 500);
  Talk(s, "ロミカ", "荷物はそれだけ？ 手伝うよ。");
  HideWindow(s);
  StopAllMusic(s, 1500);
  FadeThrough(s, 1500, 0, 0, 0);
  return s;
}

ScriptBuilder AfterTheMovie() {
  ScriptBuilder s;
  Background(s, "bg\\sample_bg02.bmp");
  Transition(s, 1, 1000);
  Music(s, 0, "bgm\\bgm_002.ogg", 700);
  ShowWindow(s);
  Talk(s, "ティエル", "最初の週は仕事場を見て回るといいわ。");
  Talk(s, "ヨルネ", "困ったら、いつでも声をかけて。");
  Wait(s, 800);
  HideWindow(s);
  ClearPictures(s);
  Transition(s, 1, 800);
  return s;
}

// One weekly event per selection kind (column 4 of the event table), each naming who it is
// about.
constexpr int kMeetingKind = 10;  // its event asks a question
struct KindEvent {
  int kind;
  const char* speaker;
  const char* line;
};
const KindEvent kKindEvents[] = {
    {0, "", "広場の掲示板に、今週の仕事の知らせが貼られていた。"},
    {1, "", "仕事場へ向かう道で、顔なじみの村人があいさつしてくれた。"},
    {2, "サフィラ", "畑の様子を見に行きましょう。"},
    {3, "ロミカ", "市場で新しい布を見つけたんだ。"},
    {4, "ティエル", "図書室の本を少し借りてきたわ。"},
    {5, "ヨルネ", "夜の見回りに付き合ってくれる？"},
    {6, "", "遠くで鐘の音が聞こえる。"},
    {7, "", "雨の日が続いている。"},
    {8, "", "村に旅の商人がやって来た。"},
    {9, "", "丘の上に星がよく見える夜だった。"},
    {kMeetingKind, "", "広場で村の集会が開かれた。"},
    {11, "リオ", "小さな手紙を預かってきたよ。"},
    {12, "ミナ", "お菓子を焼いてみたの。"},
    {13, "カイ", "川で大きな魚を見たんだ。"},
};

ScriptBuilder KindEventScript(const KindEvent& event) {
  ScriptBuilder s;
  Background(s, event.kind % 2 == 0 ? "bg\\sample_bg01.bmp" : "bg\\sample_bg02.bmp");
  Transition(s, 1, 500);
  ShowWindow(s);
  Talk(s, event.speaker, event.line);
  HideWindow(s);
  return s;
}

// The village meeting of May's second week, whose question the choice menu answers: the
// question stays in its balloon over the menu, which names the three answers.
ScriptBuilder VillageMeeting(const KindEvent& event) {
  ScriptBuilder s;
  Background(s, "bg\\sample_bg01.bmp");
  Transition(s, 1, 500);
  ShowWindow(s);
  Talk(s, event.speaker, event.line);
  Talk(s, "サフィラ", "今年の夏祭りの出し物は、私たちで決めることになったの。");
  HideWindow(s);
  // Above the menu's frame, its tail down towards the answers; answered once, it stays.
  s.Add(6, {1000, 0, 1, 300, 1, 300, 1, 0, 32, -148, 0, 0, 0}, {"サフィラ", "出し物は何がいいと思う？", ""});
  return s;
}

// Flow commands only: a start, marks and one branch through a link.
ScriptBuilder FlowOnly() {
  ScriptBuilder s;
  for (int i = 0; i < 5; ++i) Nothing(s);
  const uint32_t mark = s.Add(1);
  s.SetLink(mark, 0, 3);
  for (int i = 0; i < 5; ++i) Mark(s);
  return s;
}

}  // namespace

const char kEveryCommandScript[] = "scr\\test\\every_command.txt";
const char kFlowScript[] = "scr\\test\\flow_only.txt";
const char kForwardLinkScript[] = "scr\\test\\forward_links.txt";

std::vector<std::string> SampleScriptPaths() {
  std::vector<std::string> paths = {kEveryCommandScript, kFlowScript, kForwardLinkScript, StoryScriptPath(0, 0),
                                    StoryScriptPath(0, 1)};
  for (const KindEvent& event : kKindEvents) paths.push_back(StoryScriptPath(5, event.kind));
  return paths;
}

void AddScriptSamples(SampleDataWriter& writer) {
  AddScript(writer, kEveryCommandScript, EveryCommand());
  AddScript(writer, kFlowScript, FlowOnly());
  // Loose, and with every record after the start command in reverse: each next id names a
  // command later in the file.
  writer.AddPlain(kForwardLinkScript, FlowOnly().BytesInReverseOrder());
  AddScript(writer, StoryScriptPath(0, 0), Prologue());
  AddScript(writer, StoryScriptPath(0, 1), AfterTheMovie());
  for (const KindEvent& event : kKindEvents)
    AddScript(writer, StoryScriptPath(5, event.kind),
              event.kind == kMeetingKind ? VillageMeeting(event) : KindEventScript(event));
}

}  // namespace sampledata
