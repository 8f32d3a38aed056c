#include "tools/sample-data/lib/SampleHub.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

std::string Obj(const char* name) { return std::string("obj\\") + name; }

// columns x rows cells, each bordered in its own colour with its caption; the sheet's name under
// the caption where the cell is tall enough.
std::string HubSheet(const std::string& path, int columns, int rows, int cellWidth, int cellHeight,
                     const std::function<uint32_t(int, int)>& colour, const std::function<std::string(int, int)>& caption) {
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int column = x / cellWidth, row = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xE8E8E8u;
    auto plain = [&](int, int) { return colour(column, row); };
    auto captioned = WithLabel(plain, cellWidth, caption(column, row), cellWidth / 2,
                               cellHeight >= 30 ? cellHeight / 3 : cellHeight / 2, 1);
    if (cellHeight < 30) return captioned(cx, cy);
    return WithLabel(captioned, cellWidth, path, cellWidth / 2, cellHeight * 3 / 4, 1, 0xFFFF80)(cx, cy);
  });
}

std::string Numbered(int n) { return std::to_string(n); }

// A row of cells, each its own shade inside a light border with its Japanese caption.
std::string TextCells(const std::vector<std::string>& captions, int cellWidth, int cellHeight, int pixelHeight,
                      const std::function<uint32_t(int)>& fill) {
  std::vector<Colour> cells;
  for (size_t c = 0; c < captions.size(); ++c) {
    const int size = FittedTextHeight(captions[c], cellWidth - 4, pixelHeight);
    cells.push_back(WithText(BorderedCell(cellWidth, cellHeight, fill(static_cast<int>(c))), cellWidth, captions[c],
                             cellWidth / 2, cellHeight / 2, size));
  }
  return CellSheet(cells, static_cast<int>(cells.size()), cellWidth, cellHeight);
}

// What each information panel names beside the figures the hub draws on it (Caption positions
// are inside the panel, which the hub draws at (280, 0)): its title, then a label beside each
// figure, right-aligned up to the figure's left edge.
constexpr int kLabel = 14, kSmall = 12, kTitle = 16;
const Caption kCostLabel{"使う/残りの行動力", 424, 49, kSmall, Caption::kRight};
const Caption kPointsLabel{"行動力", 398, 48, kLabel, Caption::kRight};
const std::vector<Caption> kPanelCaptions[7] = {
    {{"いまの様子", 12, 14, kTitle, Caption::kLeft},
     {"仕事の位", 200, 46, kLabel, Caption::kRight},
     {"食料の単価", 248, 71, kLabel, Caption::kRight},
     {"所持金", 172, 97, kLabel, Caption::kRight},
     {"今月の出来事", 200, 122, kLabel, Caption::kRight},
     kPointsLabel},
    {{"仕事", 12, 14, kTitle, Caption::kLeft},
     {"今月の仕事量", 216, 46, kLabel, Caption::kRight},
     {"評価", 202, 69, kLabel, Caption::kRight},
     kCostLabel},
    {{"友達と過ごす", 12, 14, kTitle, Caption::kLeft},
     {"仲の段階", 244, 18, kSmall},
     {"サフィラ", 226, 42, kLabel, Caption::kRight},
     {"ロミカ", 226, 68, kLabel, Caption::kRight},
     {"ティエル", 226, 95, kLabel, Caption::kRight},
     {"ヨルネ", 226, 120, kLabel, Caption::kRight},
     kCostLabel},
    {{"手伝い", 12, 14, kTitle, Caption::kLeft},
     {"評判", 258, 18, kSmall},
     {"サフィラ", 212, 46, kLabel, Caption::kRight},
     {"ロミカ", 212, 70, kLabel, Caption::kRight},
     {"ティエル", 212, 95, kLabel, Caption::kRight},
     {"ヨルネ", 212, 124, kLabel, Caption::kRight},
     kCostLabel},
    {{"修行", 12, 14, kTitle, Caption::kLeft}, {"段階の進み", 248, 68, kLabel, Caption::kRight}, kCostLabel},
    {{"店", 12, 14, kTitle, Caption::kLeft}, {"所持金", 168, 47, kLabel, Caption::kRight}, kPointsLabel},
    {{"アルバイト", 12, 14, kTitle, Caption::kLeft},
     {"給料", 232, 47, kLabel, Caption::kRight},
     {"評価の低下", 391, 45, kLabel, Caption::kRight},
     {"使う/残りの行動力", 194, 69, kSmall, Caption::kRight}},
};

// The panel sheet: seven cells of 520 x 140.
std::string PanelSheet() {
  constexpr int w = 520, h = 140;
  std::vector<Colour> cells;
  for (int c = 0; c < 7; ++c)
    cells.push_back(WithCaptions(BorderedCell(w, h, 0x283038u + static_cast<uint32_t>(c) * 0x060402u), w,
                                 kPanelCaptions[c], "panel " + Numbered(c)));
  return CellSheet(cells, 7, w, h);
}

void AddHubScreenPictures(SampleDataWriter& writer) {
  writer.AddPlain("bg\\bg06mk.bmp", Named("屋敷の仕事場", 800, 600, 0x4A5A38, 4));
  // The menu's backdrop, plain between its buttons.
  writer.AddPlain(Obj("h001_005.bmp"), MakeBmp24(800, 240, [](int x, int y) {
                    return x < 2 || y < 2 || x >= 798 || y >= 238 ? 0xE0E0D0u : 0x2A2418u;
                  }));
  static const char* const kButtonNames[10] = {"仕事", "友達と過ごす", "手伝い", "修行", "店",
                                               "アルバイト", "食事", "手紙", "帰る", "状態"};
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "h001_%03d.bmp", 6 + i);
    writer.AddPlain(Obj(name), CaptionedButtonSheet({kButtonNames[i]}, kHubButtonWidth, kHubButtonHeight));
  }
  // The information panels and what they show.
  writer.AddPlain(Obj("h000_000.bmp"), PanelSheet());
  writer.AddPlain(Obj("h001_000.bmp"), CaptionRow({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 12, 16,
                                                  [](int c) { return 0x204060u + static_cast<uint32_t>(c) * 0x0C0000u; },
                                                  false));
  writer.AddPlain(Obj("h001_001.bmp"), CaptionRow({"G", "-", "/"}, 12, 16,
                                                  [](int c) { return 0x603020u + static_cast<uint32_t>(c) * 0x001800u; },
                                                  false));
  // The rank emblems (ranks 0 to 5), then the happenings' icons (kinds 1 to 8).
  writer.AddPlain(Obj("h001_002.bmp"),
                  TextCells({"新入り", "見習い", "一人前", "腕利き", "熟練", "名人", "豊作", "不作", "流行病", "風邪",
                             "泥棒", "貧乏神", "憑き神", "不審者"},
                            40, 28, 12, [](int c) { return 0x505028u + static_cast<uint32_t>(c) * 0x080008u; }));
  // The ability's caption, and its level icons: cell c shows level 5 - c.
  writer.AddPlain(Obj("h001_003.bmp"), TextCells({"腕前"}, 44, 20, 14, [](int) { return 0x386048u; }));
  writer.AddPlain(Obj("h003_000.bmp"), TextCells({"5段", "4段", "3段", "2段", "1段"}, 32, 20, 13, [](int c) {
                    return 0x402850u + static_cast<uint32_t>(c) * 0x100000u;
                  }));
  writer.AddPlain(Obj("h001_004.bmp"), CaptionRow({"0", "1", "2", "3", "4", "5", "6", "7"}, 24, 20, [](int c) {
                    return 0x284850u + static_cast<uint32_t>(c) * 0x001010u;
                  }, false));
}

// The hub's popups, layouts 0 to 9: the question each asks over its items, where the action
// points it costs are drawn (a number of the popup's own, relative to the panel), and the
// panel's size, which holds its items and its close button.
struct HubPopup {
  const char* question;
  int costX, costY;  // -1 for none
  int width, height;
};
const HubPopup kHubPopups[10] = {
    {"仕事をしますか？", 302, 49, 320, 240},         {"誰と過ごしますか？", 298, 43, 368, 296},
    {"何をしますか？", -1, -1, 368, 240},            {"誰の手伝いに行きますか？", 274, 42, 344, 296},
    {"修行をしますか？", 301, 53, 320, 240},         {"アルバイトをしますか？", 242, 46, 320, 240},
    {"何を食べますか？", -1, -1, 320, 240},          {"手紙を送りますか？", 302, 48, 320, 240},
    {"どちらを見ますか？", -1, -1, 320, 240},        {"仕事場を出ますか？", -1, -1, 320, 240},
};

void AddPopupPictures(SampleDataWriter& writer) {
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "h001_%03d.bmp", 16 + i);
    const HubPopup& popup = kHubPopups[i];
    std::vector<Caption> captions = {{popup.question, popup.width / 2, 22, 20}};
    if (popup.costX >= 0) captions.push_back({"使う行動力", popup.costX - 48, popup.costY + 8, 14});
    // The part-time job's popup also shows what skipping the mansion's work costs.
    if (i == 5) captions.push_back({"評価の低下", popup.costX - 48, 79 + 8, 14});
    writer.AddPlain(Obj(name), CaptionedPanel(Obj(name), popup.width, popup.height, 0x384050, captions));
  }
  // The items of the sheet by column: yes and no, the four friends, the two kinds of time
  // together, training, the job, the three meals with their prices, sending the letter, the two
  // status pages, staying and leaving.
  writer.AddPlain(Obj("h002_000.bmp"),
                  CaptionedButtonSheet({"はい", "いいえ", "サフィラ", "ロミカ", "ティエル", "ヨルネ", "食事に行く",
                                        "用事を手伝う", "修行する", "働きに行く", "軽い食事 40G", "普通の食事 120G",
                                        "ごちそう 300G", "送る", "状態", "成績", "まだいる", "出る"},
                                       160, 36));
  writer.AddPlain(Obj("h002_001.bmp"), CaptionedButtonSheet({"閉じる"}, 96, 28));
  // The small digits of the popups and of the options' version, whose places are 23 pixels apart:
  // written as large as the cell holds, so the figures of one number read together.
  std::vector<Colour> smallDigits;
  for (const char* figure : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-"}) {
    const uint32_t fill = 0x305030u + static_cast<uint32_t>(smallDigits.size()) * 0x000C00u;
    smallDigits.push_back(WithText(BorderedCell(kSmallDigitWidth, kSmallDigitHeight, fill), kSmallDigitWidth, figure,
                                   kSmallDigitWidth / 2, kSmallDigitHeight / 2, SmallDigitTextHeight()));
  }
  writer.AddPlain(Obj("c000_038.bmp"), CellSheet(smallDigits, 11, kSmallDigitWidth, kSmallDigitHeight));
}

// The price of each shelf's good, as the shop charges it.
constexpr int kShopPrices[34] = {50,  80,  30,  160, 40,  100, 100, 40, 30,  40,  60,  80,  30,  45,  60, 100, 200,
                                 0,   150, 0,   120, 200, 100, 140, 400, 300, 160, 120, 100, 160, 60, 80,  120, 160};

// The goods' buttons: each shelf's good named over its price, in the five states.
std::string GoodsSheet() {
  constexpr int w = kShopGoodWidth, h = kShopGoodHeight, columns = 34;
  std::vector<Colour> cells;
  for (int row = 0; row < 5; ++row)
    for (int slot = 0; slot < columns; ++slot) {
      const Colour plain = ButtonCell(row, w, h);
      const std::string name = ShopGoodName(slot);
      auto named = WithText(plain, w, name, w / 2, 11, FittedTextHeight(name, w - 8, 14), kButtonRowInk[row],
                            "good " + Numbered(slot));
      cells.push_back(WithText(named, w, Numbered(ShopGoodPrice(slot)) + "G", w / 2, 26, 13, kButtonRowInk[row]));
    }
  return CellSheet(cells, columns, w, h);
}

void AddShopPictures(SampleDataWriter& writer) {
  writer.AddPlain("bg\\bg00m1k.bmp", Named("ハノンの店", 800, 600, 0x5A4830, 4));
  writer.AddPlain("sc\\na010.bmp", Named("ハノン", 300, 500, 0x806048, 2));
  // The money panel at (8, 0) names the figures it holds (from (181, 11) on).
  auto money = [](int x, int y) { return x < 2 || y < 2 || x >= 338 || y >= 46 ? 0xE0E0D0u : 0x403020u; };
  writer.AddPlain(Obj("s000_000.bmp"),
                  MakeBmp24(340, 48, WithCaptions(money, 340, {{"所持金", 164, 25, 18, Caption::kRight}}, "money")));
  writer.AddPlain(Obj("i001_000.bmp"), HubSheet(Obj("i001_000.bmp"), 10, 2, 20, 24,
                                                [](int c, int r) { return 0x604020u + static_cast<uint32_t>(c * 8 + r * 64); },
                                                [](int c, int) { return Numbered(c); }));
  // The goods panel at (376, 0): its title above the goods and the page count's caption.
  auto shelf = [](int x, int y) { return x < 2 || y < 2 || x >= 422 || y >= 422 ? 0xE0E0D0u : 0x302818u; };
  writer.AddPlain(Obj("s000_001.bmp"),
                  MakeBmp24(424, 424, WithCaptions(shelf, 424, {{"ハノンの店の品物", 212, 28, 18}}, "goods")));
  writer.AddPlain(Obj("s000_002.bmp"), CaptionedButtonSheet({"前へ", "次へ"}, 40, 32));
  // The page numbers are drawn with the month's digit sheet (obj\p001_000.bmp).
  writer.AddPlain(Obj("s000_004.bmp"), GoodsSheet());
  // The purchase question: its box and its yes / no buttons.
  AddQuestionBox(writer, Obj("s000_005.bmp"));
  writer.AddPlain(Obj("s000_006.bmp"), CaptionedButtonSheet({"買う", "やめる"}, 200, 36));
}

// A line per help text: "\" breaks, "*d" a number and "*c" a name; a comment line and one with
// a second field show both are left out.
const char* const kHelpLines[] = {
    "// 仕事場の説明: 一行に一つ、番号順",
    "仕事をします。次の位まであと*d点。",
    "友達と過ごします。\\仲が深まります。",
    "友達の手伝いに行きます。喜ばれること100%。",
    "修行します。次の段階まであと*d。",
    "ハノンの店で買い物をします。",
    "アルバイトをします。昇給まであと*d回。,(給料は回数で上がる)",
    "食事をします。",
    "手紙を書きます。",
    "今週の予定を終えて帰ります。",
    "状態を見ます。",
    "サフィラと過ごします。次の段階まであと*d。",
    "ロミカと過ごします。次の段階まであと*d。",
    "ティエルと過ごします。次の段階まであと*d。",
    "ヨルネと過ごします。次の段階まであと*d。",
    "軽い食事です。行動力が10戻ります。",
    "普通の食事です。行動力が20戻ります。",
    "ごちそうです。行動力が30戻ります。",
    "もう最高の位です。",
    "予備18", "予備19", "予備20", "予備21",
    "アルバイトはもう最高の給料です。",
    "予備23", "予備24", "予備25", "予備26",
    "サフィラとはもう親友です。",
    "ロミカとはもう親友です。",
    "ティエルとはもう親友です。",
    "ヨルネとはもう親友です。",
    "予備31", "予備32", "予備33",
    "*cと食事に行きます(25G)。仲が*d上がります。\\*cとの次の段階まであと*d。",
    "*cの用事を手伝います。仲が*d上がります。\\*cとの次の段階まであと*d。",
    "*cとはもう親友です。",
    "*cとはもう親友です。手伝いに行きます。",
};

const char* const kShopLines[] = {
    "// 品物の説明: 棚の番号順",
    "麦わら帽子。\\日差しを遮る。", "革の手袋。", "木の櫛。", "銀の指輪。", "花の種。",
    "絵の具。", "楽譜。", "石鹸。", "ろうそく。", "毛糸。",
    "地図。", "裁縫箱。", "焼き菓子。", "望遠鏡。", "香水。",
    "詩集。", "首飾り。", "非売品。", "手鏡。", "非売品。",
    "笛。", "絹のリボン。", "ランプ。", "傘。", "上等な外套。",
    "竪琴。", "辞書。", "ティーセット。", "刺繍枠。", "オルゴール。",
    "押し花。", "羽ペン。", "懐中時計。", "陶器の人形。",
};

std::string Lines(const char* const* lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string(lines[i]) + "\r\n";
  return text;
}

// Short scripts for the hub's events: a background, a line, the action's result report (what
// it did to money, work, friendship and abilities), the window hidden again.
ScriptBuilder OneLine(const std::string& speaker, const std::string& line) {
  ScriptBuilder s;
  s.Add(11, {}, {"bg\\bg06mk.bmp"});
  s.Add(9, {1, 300, 0}, {""});
  s.Add(3);
  s.Add(5, {1000, 0}, {speaker, line, ""});
  s.Add(70);
  s.Add(4);
  return s;
}

struct HubEvent {
  int category, number;
  const char* speaker;
  const char* line;
};
const HubEvent kHubEvents[] = {
    {6, 0, "", "一人で黙々と働いた。"},
    {6, 1, "サフィラ", "一緒に片付けましょう。"},
    {6, 2, "ロミカ", "こっちは任せて！"},
    {6, 3, "ティエル", "帳簿の整理を手伝うわ。"},
    {6, 4, "", "今日は屋敷の大仕事の日だ。"},
    {7, 1, "サフィラ", "食事に誘ってくれてありがとう。"},
    {7, 2, "ロミカ", "おいしいお店を知ってるんだ。"},
    {7, 3, "ティエル", "たまには外で食べるのもいいわね。"},
    {7, 4, "ヨルネ", "ごちそうさま。"},
    {7, 5, "サフィラ", "用事に付き合ってくれるの？"},
    {7, 6, "ロミカ", "荷物持ち、助かるよ。"},
    {7, 7, "ティエル", "本の整理、手伝ってくれる？"},
    {7, 8, "ヨルネ", "夜の見回りに行こう。"},
    {11, 1, "サフィラ", "畑仕事を手伝ってくれて助かったわ。"},
    {11, 2, "ロミカ", "店番ありがとう！"},
    {11, 3, "ティエル", "図書室の掃除、ありがとう。"},
    {11, 4, "ヨルネ", "薪割り、ありがとう。"},
    {15, 0, "", "一人で修行に励んだ。"},
    {15, 1, "サフィラ", "基本が大事よ。"},
    {15, 2, "ロミカ", "もう一回やってみよう！"},
    {15, 3, "ティエル", "理屈を覚えれば早いわ。"},
    {15, 4, "ヨルネ", "見ていたよ。"},
    {15, 5, "", "特別な修行の日だ。"},
    {17, 0, "", "アルバイトに汗を流した。"},
    {17, 1, "", "給料が上がった！"},
    {18, 0, "", "食堂で食事をとった。"},
    {18, 1, "", "軽い食事をとった。"},
    {18, 2, "", "しっかり食事をとった。"},
    {18, 3, "", "ごちそうを食べた。"},
    {21, 0, "", "手紙を書いて送った。"},
};

ScriptBuilder ShopTutorial() {
  ScriptBuilder s;
  s.Add(11, {}, {"bg\\bg00m1k.bmp"});
  s.Add(9, {1, 500, 0}, {""});
  s.Add(3);
  s.Add(5, {1000, 0}, {"ハノン", "「ここはハノンの店だよ。欲しい物があったら言っておくれ。」", "voice\\na5_0000.ogg"});
  s.Add(5, {1000, 0}, {"ハノン", "「品物は一つずつしか置いてないからね。」", ""});
  s.Add(4);
  return s;
}

}  // namespace

std::string ShopGoodName(int slot) {
  if (slot < 0 || slot >= 34) return {};
  const std::string line = kShopLines[slot + 1];
  return line.substr(0, line.find("。"));  // its description up to the first full stop
}

int ShopGoodPrice(int slot) { return slot >= 0 && slot < 34 ? kShopPrices[slot] : 0; }

int SmallDigitTextHeight() { return FittedTextHeight("0", kSmallDigitWidth - 4, 20); }

std::string HubHelpText() { return Lines(kHelpLines, std::size(kHelpLines)); }
std::string ShopDescriptionText() { return Lines(kShopLines, std::size(kShopLines)); }

void AddHubPictures(SampleDataWriter& writer) {
  AddHubScreenPictures(writer);
  AddPopupPictures(writer);
  AddShopPictures(writer);
  writer.AddPlain("cfg\\bell_tutorial.txt", HubHelpText());
  writer.AddPlain("cfg\\bell_shop_tutorial.txt", ShopDescriptionText());
}

void AddHubSamples(SampleDataWriter& writer) {
  AddHubPictures(writer);
  writer.AddPlain("voice\\na5_0003.ogg", OggBytes(MakeVoice(22050, 1.2)));
  AddScript(writer, StoryScriptPath(0, 3), ShopTutorial());
  for (const HubEvent& event : kHubEvents)
    AddScript(writer, StoryScriptPath(event.category, event.number), OneLine(event.speaker, event.line));
}

}  // namespace sampledata
