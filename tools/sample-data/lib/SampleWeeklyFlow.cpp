#include "tools/sample-data/lib/SampleWeeklyFlow.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/sample-data/lib/SampleEvents.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace sampledata {

const char kShopOpeningScript[] = "scr\\category_000\\sc_000_002.txt";

namespace {

// label,id,category,number,kind,folder,file,one-shot,priority,condition,set-flag; a row with no
// file adds its condition to the event above.
const char* const kFlowRows[] = {
    "// 週の流れ: 映画の後 (0, 1), 食料の後 (3, 0), 週末 (22, 0), 市の日 (60, 0), 見送り (53, 0), 結末 (51, 0/1), 終わり (52, 0)",
    "映画の後,2,0,1,0,category_000,sc_000_001,1,0",
    "食料の報告,300,3,0,0,category_003,sc_003_000,0,0",
    "最初の週末,2200,22,0,0,category_022,sc_022_000,1,0,[109-1]==4,[2-8]=1",
    "週末,2201,22,0,0,category_022,sc_022_001,0,1",
    "市の日,60000,60,0,0,category_060,sc_060_000,0,0",
    "見送り,5300,53,0,0,category_053,sc_053_000,1,0,[109-1]==6",
    ",,,,,,,,,[109-0]==1",
    "結末,5100,51,0,0,category_051,sc_051_000,1,0,[109-1]==6,[130-0]=0",
    ",,,,,,,,,[109-0]==1",
    "結末の後,5101,51,1,0,category_051,sc_051_001,1,0",
    "食べ物が尽きて,5200,52,0,0,category_052,sc_052_000,0,0",
};

// The categories whose events the flow and its runners start (the answers and the detour of
// the weekly events included).
const std::set<int> kFlowCategories = {0, 3, 5, 22, 24, 25, 49, 50, 51, 52, 53, 60, 90, 91};
constexpr int kAnswerCategory = 90;

// What the flow's own events say; any other event of the flow's categories tells of an ordinary day.
const std::map<std::string, std::vector<SpokenLine>> kLines = {
    {kShopOpeningScript,
     {{"", "春。丘の上の村で、小さな商店が店を開いた。"}, {"サフィラ", "今日からここで働くのね。よろしく。"}}},
    {"scr\\category_003\\sc_003_000.txt", {{"", "食料の荷が村を出ていった。"}}},
    {"scr\\category_022\\sc_022_000.txt", {{"ロミカ", "最初の一週間、おつかれさま。"}}},
    {"scr\\category_022\\sc_022_001.txt", {{"", "一週間が終わった。"}}},
    {"scr\\category_060\\sc_060_000.txt", {{"ティエル", "今日は市の日。広場がにぎやかね。"}}},
    {"scr\\category_053\\sc_053_000.txt", {{"ヨルネ", "もうすぐ、ひとつの季節が終わる。"}}},
    {"scr\\category_051\\sc_051_000.txt",
     {{"", "三か月が過ぎ、村に夏が来た。"}, {"サフィラ", "あなたが来てくれて、本当によかった。"}}},
    {"scr\\category_051\\sc_051_001.txt", {{"", "そして物語は、次の季節へ。"}}},
    {"scr\\category_052\\sc_052_000.txt", {{"", "食べ物が尽き、村での暮らしは続けられなくなった。"}}},
    // The weekly events' question, its answers and the detour.
    {"scr\\category_090\\sc_090_000.txt", {{"サフィラ", "踊りね。そうね、元気が一番だわ。"}}},
    {"scr\\category_090\\sc_090_001.txt", {{"サフィラ", "歌ね。静かに過ごすのも、いいものね。"}}},
    {"scr\\category_090\\sc_090_002.txt", {{"サフィラ", "私に任せるの？ ふふ、あなたらしい答えね。"}}},
    {"scr\\category_005\\sc_005_020.txt", {{"", "帰り道、少し遠回りをしてみた。"}}},
    {"scr\\category_091\\sc_091_000.txt", {{"", "丘の上の見晴らしのいい場所に出た。"}}},
    // The days with a friend, and the day alone.
    {"scr\\category_024\\sc_024_000.txt", {{"サフィラ", "帳簿を一緒に見てくれて、ありがとう。"}}},
    {"scr\\category_024\\sc_024_001.txt", {{"ロミカ", "市場を一緒に回れて楽しかった！"}}},
    {"scr\\category_024\\sc_024_002.txt", {{"ティエル", "静かな午後に、本の話ができてよかったわ。"}}},
    {"scr\\category_024\\sc_024_003.txt", {{"ヨルネ", "夜の見回り、付き合ってくれてありがとう。"}}},
    {"scr\\category_024\\sc_024_004.txt", {{"", "今日は誰とも会わず、一人で静かに過ごした。"}}},
    {"scr\\category_024\\sc_024_005.txt", {{"", "今日は特別な日。村じゅうが浮き立っている。"}}},
    // The evenings.
    {"scr\\category_025\\sc_025_000.txt", {{"サフィラ", "夕焼けがきれいね。また明日。"}}},
    {"scr\\category_025\\sc_025_001.txt", {{"ロミカ", "日が暮れるね。帰りに寄っていく？"}}},
    {"scr\\category_025\\sc_025_002.txt", {{"ティエル", "もう夕方。今日の仕事はここまでね。"}}},
    {"scr\\category_025\\sc_025_003.txt", {{"ヨルネ", "夕方の風は冷たいよ。気をつけて。"}}},
    {"scr\\category_025\\sc_025_004.txt", {{"", "夕暮れの村に、家々の明かりがともり始めた。"}}},
    // Miona's companions and the seasons.
    {"scr\\category_049\\sc_049_000.txt", {{"リオ", "ミオナのこと、ちゃんと見てるから安心して。"}}},
    {"scr\\category_049\\sc_049_001.txt", {{"ミナ", "ミオナと一緒に、お菓子の店を手伝ったよ。"}}},
    {"scr\\category_049\\sc_049_002.txt", {{"カイ", "ミオナに魚の捕り方を教えたんだ。"}}},
    {"scr\\category_049\\sc_049_003.txt", {{"", "冷たい風が吹き、冬の気配がする。"}}},
    {"scr\\category_049\\sc_049_004.txt", {{"", "花が咲き、季節の移ろいを感じる。"}}},
    {"scr\\category_049\\sc_049_005.txt", {{"", "日差しが強くなり、畑の緑が濃くなってきた。"}}},
    {"scr\\category_049\\sc_049_006.txt", {{"", "村で困りごとが起きているらしい。"}}},
    {"scr\\category_049\\sc_049_007.txt", {{"", "今月も、いつもと変わらない日々が過ぎていった。"}}},
    // The month's end: what comes next is the earnings report and the food sent to Miona.
    {"scr\\category_050\\sc_050_000.txt", {{"サフィラ", "今月もおつかれさま。来月もよろしくね。"}}},
    {"scr\\category_050\\sc_050_001.txt", {{"ロミカ", "月末だね。お給料で何を買おうかな。"}}},
    {"scr\\category_050\\sc_050_002.txt", {{"ティエル", "月の締めくくり。帳簿をつけておくわ。"}}},
    {"scr\\category_050\\sc_050_003.txt", {{"ヨルネ", "ひと月が終わるね。よく頑張ったよ。"}}},
    {"scr\\category_050\\sc_050_004.txt",
     {{"", "ひと月が終わった。"},
      {"", "月の初めには稼ぎの報告があり、ミオナに食料を送る。\n食料を買いすぎると、手元のお金がなくなる。"}}},
    {"scr\\category_050\\sc_050_005.txt", {{"", "一年が暮れていく。"}}},
};

int CategoryOf(const std::string& path) {
  // "scr\category_NNN\..."
  const std::string prefix = "scr\\category_";
  if (path.compare(0, prefix.size(), prefix) != 0 || path.size() < prefix.size() + 3) return -1;
  return std::stoi(path.substr(prefix.size(), 3));
}

// The ending shows a picture of the gallery (its fourth cell), which the play unlocks there.
const std::map<std::string, const char*> kGalleryBackgrounds = {
    {"scr\\category_051\\sc_051_000.txt", "ev\\ev04.bmp"},
};

// The events that play after a silence (the prologue's fade, the food sending, the hub or the home
// left) start the music the events after them keep: the shop's opening the morning's, the food's
// cart and the week's end the evening's, the month's end after home the evening's too, its
// farewell and the ending the home's.
const std::map<int, const char*> kMusicByCategory = {
    {3, kEveningMusic}, {22, kEveningMusic}, {49, kEveningMusic}, {53, "bgm\\bgm_001.ogg"}};
const std::map<std::string, const char*> kMusicByScript = {
    {kShopOpeningScript, kMorningMusic},
    {"scr\\category_051\\sc_051_000.txt", "bgm\\bgm_001.ogg"},
};

const char* MusicOf(const std::string& path) {
  if (const auto own = kMusicByScript.find(path); own != kMusicByScript.end()) return own->second;
  const auto category = kMusicByCategory.find(CategoryOf(path));
  return category != kMusicByCategory.end() ? category->second : nullptr;
}

ScriptBuilder WeeklyEventScript(const std::string& path, const std::vector<SpokenLine>& lines) {
  ScriptBuilder s;
  // An answer takes the question's balloon away.
  if (CategoryOf(path) == kAnswerCategory) s.Add(8);
  if (const char* music = MusicOf(path)) s.Add(30, {0, 80, 0, 1000}, {music});
  const bool even = path.back() % 2 == 0;
  const auto gallery = kGalleryBackgrounds.find(path);
  const char* background = gallery != kGalleryBackgrounds.end() ? gallery->second
                           : even                               ? "bg\\sample_bg01.bmp"
                                                                : "bg\\sample_bg02.bmp";
  s.Add(11, {}, {background});  // background
  s.Add(9, {1, 500, 0}, {""});                                             // fade over 500 ms
  s.Add(3);                                                                // message window
  for (const SpokenLine& line : lines) s.Add(5, {1000, 0}, {line.speaker, line.text, ""});
  // The shop's opening reports what it opened to the player.
  if (path == kShopOpeningScript) s.Add(70);
  s.Add(4);
  // The opening movie comes next with a sound of its own, and nothing stops the music for it.
  if (path == kShopOpeningScript) {
    s.Add(32, {0, 1000});          // all music fades out
    s.Add(50, {1000, 0, 0, 0});    // while the stage fades through black
  }
  return s;
}

}  // namespace

std::vector<std::string> WeeklyFlowEventRows() { return {std::begin(kFlowRows), std::end(kFlowRows)}; }

std::vector<std::string> WeeklyFlowScriptPaths() {
  const std::vector<std::string> written = SampleScriptPaths();
  std::vector<std::string> paths;
  for (const std::string& path : SampleEventScripts()) {
    if (kFlowCategories.count(CategoryOf(path)) == 0) continue;
    if (std::find(written.begin(), written.end(), path) != written.end()) continue;
    paths.push_back(path);
  }
  return paths;
}

void AddWeeklyFlowSamples(SampleDataWriter& writer) {
  for (const std::string& path : WeeklyFlowScriptPaths()) {
    const auto own = kLines.find(path);
    if (own != kLines.end()) {
      AddScript(writer, path, WeeklyEventScript(path, own->second));
      continue;
    }
    AddScript(writer, path, WeeklyEventScript(path, {{"", "いつもの一日が過ぎた。"}}));
  }
}

}  // namespace sampledata
