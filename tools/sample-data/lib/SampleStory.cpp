#include "tools/sample-data/lib/SampleStory.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

namespace {

// What an event's script shows before its lines.
enum class Stage {
  kNone,      // over the screen that asked for it (report, happening, letter): only the window
  kReveal,    // reveals the picture the asking screen prepared for the next transition
  kOutdoors,  // a background of the village
  kIndoors,   // the house inside
  kShop,
  kHome,      // Miona's home, for a letter without a picture of its own
};

struct StoryEvent {
  int id, category, number;
  // The cells after the file: one-shot, priority, condition, set-flag, continuation, picture,
  // target (empty for none); each further condition after a '|', on a row of its own.
  const char* cells;
  Stage stage;
  std::vector<SpokenLine> lines;
  // "" for a row that exists already in the table (only its script is written here).
  const char* label;
};

const char* const kTableRowsHeader = "// 物語: 序章 (0, 0)、月の報告 (1, n)、出来事と助け (2, n)、週の始まり (4, 0)、手紙の台本 (23, 1)、家での行い";

const std::vector<StoryEvent> kStory = {
    // The prologue plays first and jumps into the shop's opening (event 1).
    {10, 0, 0, "1,-1,,,jump,,1", Stage::kNone, {}, "序章"},

    // The monthly report: opening, after each page, the rank card up or down, and its close.
    // The report's page background waits for a transition: its opening line reveals it.
    {100, 1, 0, "0,0", Stage::kReveal,
     {{"ティエル", "月末ね。今月の稼ぎを一緒に確かめましょう。"}}, "報告の始まり"},
    {101, 1, 1, "0,0", Stage::kNone, {{"ティエル", "仕事の量はこのとおり。位に応じて手当てがつくわ。"}}, "報告の一枚目"},
    {102, 1, 2, "0,0", Stage::kNone, {{"ティエル", "評価の点は積み重なっていくの。"}}, "報告の二枚目"},
    {103, 1, 3, "0,0", Stage::kNone,
     {{"ティエル", "おめでとう、位が上がったわ！"}, {"ロミカ", "これで一週間にできることが増えるね。"}}, "位が上がる"},
    {104, 1, 4, "0,1", Stage::kNone, {{"ティエル", "来月もこの調子でいきましょう。"}}, "報告の終わり"},
    // The first report has no month behind it: it shows only its closing event.
    {106, 1, 4, "1,0,[109-1]==4", Stage::kReveal,
     {{"ティエル", "ようこそ。月の初めには、ここで先月の稼ぎを確かめるの。"},
      {"ティエル", "まだ稼ぎはないから、今日は見るだけね。さあ、仕事を始めましょう。"}},
     "最初の報告"},
    {105, 1, 5, "0,0", Stage::kNone, {{"ティエル", "位が下がってしまったわ。来月は取り返しましょう。"}}, "位が下がる"},

    // The month's happenings (kinds 1 to 8 are numbers 0 to 7) and the friends' help (kinds 2,
    // 5 and 6 are numbers 9, 12 and 13).
    {200, 2, 0, "0,0", Stage::kReveal, {{"", "今年は豊作だ。村じゅうが喜びに沸いている。"}}, "豊作"},
    {201, 2, 1, "0,0", Stage::kReveal, {{"", "今年は不作だ。畑の実りが少ない。"}}, "不作"},
    {202, 2, 2, "0,0", Stage::kReveal, {{"", "村に流行り病が広がっている。"}}, "流行り病"},
    {203, 2, 3, "0,0", Stage::kReveal, {{"", "ミオナが風邪をひいてしまった。"}}, "風邪"},
    {204, 2, 4, "0,0", Stage::kReveal, {{"", "留守の間に泥棒が入り、お金を持っていかれた。"}}, "泥棒"},
    {205, 2, 5, "0,0", Stage::kReveal, {{"", "みすぼらしい客が居ついてしまった。"}}, "貧しい客"},
    {206, 2, 6, "0,0", Stage::kReveal, {{"", "なぜか離れない客が、家に上がりこんでいる。"}}, "離れない客"},
    {207, 2, 7, "0,0", Stage::kReveal, {{"", "見知らぬ男が訪ねてきた。"}}, "見知らぬ男"},
    {209, 2, 9, "0,0", Stage::kNone, {{"ティエル", "蔵の麦を分けてあげる。これで冬は越せるわ。"}}, "不作の助け"},
    {212, 2, 12, "0,0", Stage::kNone, {{"ヨルネ", "泥棒なら捕まえたよ。お金は取り返した。"}}, "泥棒の助け"},
    {213, 2, 13, "0,0", Stage::kNone, {{"ティエル", "お客さんには、丁寧にお帰りいただいたわ。"}}, "貧しい客の助け"},

    // The opening event of every working week, one for each week of the three months; another
    // month or week finds the plain one.
    {400, 4, 0, "0,0,[109-1]==4|[109-2]==1", Stage::kOutdoors,
     {{"サフィラ", "今日から、ここでの仕事が始まるわ。"}, {"サフィラ", "まずは仕事場で、できることから始めましょう。"}},
     "四月一週"},
    {401, 4, 0, "0,0,[109-1]==4|[109-2]==2", Stage::kOutdoors,
     {{"ロミカ", "二週目だね。仕事には慣れてきた？"}}, "四月二週"},
    {402, 4, 0, "0,0,[109-1]==4|[109-2]==3", Stage::kOutdoors,
     {{"ティエル", "四月もあと少し。月末には、ミオナの待つ家に帰るのよね。"}}, "四月三週"},
    {403, 4, 0, "0,0,[109-1]==5|[109-2]==1", Stage::kOutdoors,
     {{"サフィラ", "五月になったわ。新しい月も、一緒に頑張りましょう。"}}, "五月一週"},
    {404, 4, 0, "0,0,[109-1]==5|[109-2]==2", Stage::kOutdoors,
     {{"ヨルネ", "今日は広場で村の集会があるよ。顔を出してみない？"}}, "五月二週"},
    {405, 4, 0, "0,0,[109-1]==5|[109-2]==3", Stage::kOutdoors,
     {{"ロミカ", "風が暖かくなってきたね。畑の麦も伸びてきたよ。"}}, "五月三週"},
    {406, 4, 0, "0,0,[109-1]==6|[109-2]==1", Stage::kOutdoors,
     {{"サフィラ", "六月ね。ここに来て、もう三か月目よ。"}}, "六月一週"},
    {407, 4, 0, "0,0,[109-1]==6|[109-2]==2", Stage::kOutdoors,
     {{"ティエル", "雨の季節ね。足元に気をつけて。"}}, "六月二週"},
    {408, 4, 0, "0,0,[109-1]==6|[109-2]==3", Stage::kOutdoors,
     {{"ヨルネ", "もうすぐ夏だね。この季節の終わりに、何かが待っている気がする。"}}, "六月三週"},
    {409, 4, 0, "0,1", Stage::kOutdoors, {{"", "新しい一週間が始まる。"}}, "週の始まり"},

    // The letters: their rows exist; the letter screen shows the picture and plays the voices.
    // A letter without a picture in the letter table is read in Miona's home.
    {2300, 23, 1, "", Stage::kNone,
     {{"ミオナ", "お元気ですか。こちらは毎日、畑の世話をしています。"}, {"ミオナ", "また手紙を書きます。"}}, ""},
    {2301, 23, 1, "", Stage::kNone, {{"ミオナ", "今月は外を駆け回って、たくさん働きました！"}}, ""},
    {2302, 23, 1, "", Stage::kNone, {{"ミオナ", "今月は家の中で、縫い物を仕上げました。"}}, ""},
    {2303, 23, 1, "", Stage::kHome, {{"ミオナ", "リオが畑仕事を手伝ってくれました。"}}, ""},
    {2304, 23, 1, "", Stage::kHome, {{"ミオナ", "ミナと一緒にお菓子を焼いて売りました。"}}, ""},
    {2305, 23, 1, "", Stage::kHome, {{"ミオナ", "カイが川で魚をたくさん捕ってくれました。"}}, ""},
    {2306, 23, 1, "", Stage::kHome, {{"ミオナ", "みんなで力を合わせて、納屋を建て直しました。"}}, ""},
    {2307, 23, 1, "", Stage::kHome, {{"ミオナ", "一人でも、なんとかやり遂げました。"}}, ""},
    {2308, 23, 1, "", Stage::kNone, {{"ミオナ", "今月は、いつもどおりの毎日でした。"}}, ""},
    {2309, 23, 1, "", Stage::kHome, {{"ミオナ", "一人で過ごす、静かなひと月でした。"}}, ""},
    {2310, 23, 1, "", Stage::kNone, {{"ミオナ", "今月はうまくいきませんでした。ごめんなさい。"}}, ""},
    {2311, 23, 1, "", Stage::kHome, {{"ミオナ", "張り切りすぎて、転んでしまいました。"}}, ""},
    {2312, 23, 1, "", Stage::kHome, {{"ミオナ", "少し疲れてしまいました。でも大丈夫です。"}}, ""},
    {2313, 23, 1, "", Stage::kHome, {{"ミオナ", "畑の芽が霜にやられてしまいました。次はきっと、うまくやります。"}}, ""},

    // The visit home: housework (26, 0..2), outings (28, 0..17), play in the room (41, 0..5),
    // rest (46, 0..1) and nursing (48, 0). Rows marked "" exist already.
    {26000, 26, 0, "", Stage::kIndoors, {{"", "床を磨き、窓を拭いた。"}}, ""},
    {26001, 26, 1, "", Stage::kIndoors, {{"", "家じゅうを掃除した。"}}, ""},
    {26002, 26, 2, "0,0", Stage::kIndoors, {{"ミオナ", "一緒に料理をしてくれるの？"}}, "料理"},
    {28000, 28, 0, "", Stage::kOutdoors, {{"ミオナ", "川辺は風が気持ちいいね。"}}, ""},
    {28001, 28, 1, "0,0", Stage::kOutdoors, {{"ミオナ", "森の奥に、小さな泉があったよ。"}}, "森"},
    {28002, 28, 2, "0,0", Stage::kOutdoors, {{"ミオナ", "丘の上から村が全部見える！"}}, "丘"},
    {28003, 28, 3, "0,0", Stage::kOutdoors, {{"ミオナ", "広場で子どもたちと遊んだよ。"}}, "広場"},
    {28004, 28, 4, "0,0", Stage::kOutdoors, {{"ミオナ", "牧場の子羊、かわいかったね。"}}, "牧場"},
    {28005, 28, 5, "0,0", Stage::kOutdoors, {{"ミオナ", "湖で舟に乗ったの、初めて。"}}, "湖"},
    {28006, 28, 6, "", Stage::kOutdoors, {{"ミオナ", "音楽会、素敵だったね。"}}, ""},
    {28007, 28, 7, "0,0", Stage::kOutdoors, {{"ミオナ", "絵をずっと眺めていたくなったよ。"}}, "画廊"},
    {28008, 28, 8, "0,0", Stage::kOutdoors, {{"ミオナ", "図書館で面白い本を見つけたの。"}}, "図書館"},
    {28009, 28, 9, "0,0", Stage::kOutdoors, {{"ミオナ", "お芝居、最後は泣いちゃった。"}}, "芝居"},
    {28010, 28, 10, "", Stage::kOutdoors, {{"ミオナ", "遠くまで来たね。少し疲れたけど楽しい。"}}, ""},
    {28011, 28, 11, "0,0", Stage::kOutdoors, {{"ミオナ", "港町の市場で貝を買ったよ。"}}, "港町"},
    {28012, 28, 12, "0,0", Stage::kOutdoors, {{"ミオナ", "お祭り、夜まで踊ったね！"}}, "祭り"},
    {28013, 28, 13, "0,0", Stage::kOutdoors, {{"ミオナ", "山の頂上、空が近かった。"}}, "山"},
    {28014, 28, 14, "0,0", Stage::kOutdoors, {{"ミオナ", "花畑で冠を編んだの。"}}, "花畑"},
    {28015, 28, 15, "0,0", Stage::kOutdoors, {{"ミオナ", "温泉で、ゆっくり温まったね。"}}, "温泉"},
    {28016, 28, 16, "0,0", Stage::kOutdoors, {{"ミオナ", "隣町の市場は人でいっぱい。"}}, "隣町"},
    {28017, 28, 17, "0,0", Stage::kOutdoors, {{"ミオナ", "雪原に足あとをつけて歩いたよ。"}}, "雪原"},
    {41000, 41, 0, "", Stage::kIndoors, {{"ミオナ", "部屋で一緒に遊ぼう。"}}, ""},
    {41001, 41, 1, "0,0", Stage::kIndoors, {{"ミオナ", "この本、読んでくれる？"}}, "読書"},
    {41002, 41, 2, "0,0", Stage::kIndoors, {{"ミオナ", "絵を描いたの。見て！"}}, "お絵かき"},
    {41003, 41, 3, "0,0", Stage::kIndoors, {{"ミオナ", "笛の練習、聞いてね。"}}, "笛"},
    {41004, 41, 4, "0,0", Stage::kIndoors, {{"ミオナ", "カード遊び、もう一回！"}}, "カード"},
    {41005, 41, 5, "0,0", Stage::kIndoors, {{"ミオナ", "積み木でお城を作ったよ。"}}, "積み木"},
    {46000, 46, 0, "", Stage::kIndoors, {{"", "二人で昼寝をした。"}}, ""},
    {46001, 46, 1, "0,0", Stage::kIndoors, {{"ミオナ", "日なたでお茶にしましょう。"}}, "お茶"},
    {48000, 48, 0, "", Stage::kIndoors, {{"", "寝込んだミオナを一晩じゅう看病した。"}, {"ミオナ", "ありがとう……。"}}, ""},
    {30000, 30, 0, "", Stage::kShop, {{"ハノン", "店の棚を新しくしたよ。"}}, ""},
};

std::string Folder(int category) {
  char folder[32];
  std::snprintf(folder, sizeof folder, "category_%03d", category);
  return folder;
}

// The letters share one pair, and so do the weeks' openings and the report's two closings: each
// is told apart by its file, numbered by its id.
int FileNumber(const StoryEvent& event) {
  if (event.category == 1) return event.id - 100;
  if (event.category == 23) return event.id - 2300;
  if (event.category == 4) return event.id - 400;
  return event.number;
}

// The home's actions and the shop's new shelves change the simulation's numbers: their scripts
// end with the result report.
bool ReportsResult(const StoryEvent& event) {
  static const std::set<int> kCategories = {26, 28, 30, 41, 46, 48};
  return kCategories.count(event.category) != 0;
}

std::string PathOf(const StoryEvent& event) { return StoryScriptPath(event.category, FileNumber(event)); }

// The prologue's script is the set's own (SampleScripts.cpp); every other event here gets one.
bool HasOwnScript(const StoryEvent& event) { return event.id == 10; }

ScriptBuilder StoryEventScript(const StoryEvent& event) {
  ScriptBuilder s;
  switch (event.stage) {
    case Stage::kNone:
      break;
    case Stage::kReveal:
      s.Add(9, {1, 500, 0}, {""});
      break;
    case Stage::kOutdoors:
      s.Add(11, {}, {event.id % 2 == 0 ? "bg\\bg01.bmp" : "bg\\sample_bg01.bmp"});
      s.Add(9, {1, 500, 0}, {""});
      break;
    case Stage::kIndoors:
      s.Add(11, {}, {"bg\\bg02.bmp"});
      s.Add(13, {0, 0, 0, 0}, {"obj\\sample_chara2.bmp"});
      s.Add(9, {1, 500, 0}, {""});
      break;
    case Stage::kShop:
      s.Add(11, {}, {"bg\\bg00m1k.bmp"});
      s.Add(9, {1, 500, 0}, {""});
      break;
    case Stage::kHome:
      s.Add(11, {}, {"bg\\bg02.bmp"});
      s.Add(9, {1, 500, 0}, {""});
      break;
  }
  // A week opens after the letter or the food sending, both in the evening's music.
  if (event.category == 4) s.Add(30, {0, 80, 0, 1000}, {kMorningMusic});
  s.Add(3);  // the message window
  for (const SpokenLine& line : event.lines) s.Add(5, {1000, 0}, {line.speaker, line.text, ""});
  if (ReportsResult(event)) s.Add(70);
  s.Add(4);
  return s;
}

// A save's thumbnail draws every picture layer from its reduced copy under obj\small\: those of
// the backgrounds and figures the story and the week's screens show, a quarter of the size.
struct Thumbnail {
  const char* path;
  const char* words;  // what the picture is, as the full-size one says it (none on a figure)
  int width, height;
  uint32_t colour;
  bool figure;  // pure green around an oval, as the figures' colour key has it
};
const Thumbnail kThumbnails[] = {
    {"bg\\sample_bg01.bmp", "町はずれの丘", 200, 150, 0x486080, false},
    {"bg\\sample_bg02.bmp", "川沿いの道", 200, 150, 0x806048, false},
    {"bg\\bg06m.bmp", "屋敷の事務室", 200, 150, 0x4A3E32, false},
    {"bg\\bg06mk.bmp", "屋敷の仕事場", 200, 150, 0x4A5A38, false},
    {"bg\\bg00m.bmp", "ミオナの住む村", 200, 150, 0x281818, false},
    {"bg\\bg00m1k.bmp", "ハノンの店", 200, 150, 0x5A4830, false},
    {"sc\\me010.bmp", "ミオナ", 80, 120, 0x604858, false},
    {"sc\\na010.bmp", "ハノン", 75, 125, 0x806048, false},
    {"obj\\sample_chara.bmp", "", 75, 125, 0xA09CA0, true},
    {"obj\\sample_chara2.bmp", "", 60, 100, 0xA09CA0, true},
    {"ev\\ev04.bmp", "旅立ちの朝", 200, 150, 0x385068, false},  // the ending's
};

void AddThumbnails(SampleDataWriter& writer) {
  for (const Thumbnail& t : kThumbnails) {
    std::function<uint32_t(int, int)> plain = [t](int x, int y) {
      if (!t.figure) return t.colour;
      const double dx = (x + 0.5 - t.width / 2.0) / (t.width * 0.4), dy = (y + 0.5 - t.height / 2.0) / (t.height * 0.48);
      return dx * dx + dy * dy <= 1.0 ? t.colour : 0x00FF00u;
    };
    if (*t.words != '\0') plain = WithText(plain, t.width, t.words, t.width / 2, t.height / 2, kSmallestText + 2);
    writer.AddPlain(std::string("obj\\small\\") + t.path, MakeBmp24(t.width, t.height, plain));
  }
}

}  // namespace

std::vector<std::string> StoryEventRows() {
  std::vector<std::string> rows = {kTableRowsHeader};
  for (const StoryEvent& event : kStory) {
    if (*event.label == '\0') continue;
    char head[160];
    std::snprintf(head, sizeof head, "%s,%d,%d,%d,0,%s,sc_%03d_%03d,", event.label, event.id, event.category,
                  event.number, Folder(event.category).c_str(), event.category, FileNumber(event));
    const std::string cells = event.cells;
    size_t bar = cells.find('|');
    rows.push_back(head + cells.substr(0, bar));
    while (bar != std::string::npos) {
      const size_t next = cells.find('|', bar + 1);
      const size_t length = next == std::string::npos ? std::string::npos : next - bar - 1;
      rows.push_back(",,,,,,,,," + cells.substr(bar + 1, length));
      bar = next;
    }
  }
  return rows;
}

std::vector<std::string> StoryScriptPaths() {
  std::vector<std::string> paths;
  std::set<std::string> seen;
  for (const StoryEvent& event : kStory) {
    const std::string path = PathOf(event);
    if (!HasOwnScript(event) && seen.insert(path).second) paths.push_back(path);
  }
  return paths;
}

void AddStorySamples(SampleDataWriter& writer) {
  std::set<std::string> written;
  for (const StoryEvent& event : kStory) {
    const std::string path = PathOf(event);
    if (HasOwnScript(event) || !written.insert(path).second) continue;
    AddScript(writer, path, StoryEventScript(event));
  }
  AddThumbnails(writer);
}

}  // namespace sampledata
