#include "tools/sample-data/lib/SampleHome.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// columns x rows cells, each in its own shade with its caption.
std::string Cells(int columns, int rows, int cellWidth, int cellHeight, uint32_t base,
                  const std::function<std::string(int, int)>& caption) {
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int column = x / cellWidth, row = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xE8E8E8u;
    const uint32_t fill = base + static_cast<uint32_t>(column * 0x0B0500 + row * 0x000A14);
    auto plain = [&](int, int) { return fill; };
    return WithLabel(plain, cellWidth, caption(column, row), cellWidth / 2, cellHeight / 2, 1)(cx, cy);
  });
}

// The hint rows' own voices: hint_voice\cu_0001.ogg and on.
constexpr int kHintVoiceCount = 4;

std::string Digits(const std::string& name, int count, int cellWidth, int cellHeight) {
  return Cells(count, 1, cellWidth, cellHeight, 0x303848, [=](int column, int) {
    return name == "h001_001" ? std::string(column == 2 ? "/" : column == 1 ? "-" : "+") : std::to_string(column);
  });
}

// Cells of one row, each in its own shade with its Japanese caption fitted to it.
std::string TextRow(const std::vector<std::string>& captions, int cellWidth, int cellHeight, int pixelHeight,
                    uint32_t base) {
  std::vector<Colour> cells;
  for (size_t c = 0; c < captions.size(); ++c)
    cells.push_back(WithText(BorderedCell(cellWidth, cellHeight, base + static_cast<uint32_t>(c * 0x0B0500)), cellWidth,
                             captions[c], cellWidth / 2, cellHeight / 2,
                             FittedTextHeight(captions[c], cellWidth - 4, pixelHeight)));
  return CellSheet(cells, static_cast<int>(cells.size()), cellWidth, cellHeight);
}

// An information card (440 x 140, drawn at (280, 0)) with its title and the labels of the
// figures the home screen draws on it, each right-aligned up to its figure.
std::string Card(uint32_t fill, const std::vector<Caption>& captions) {
  constexpr int w = 440, h = 140;
  auto plain = [=](int x, int y) { return x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? 0xE0E0D0u : fill; };
  return MakeBmp24(w, h, WithCaptions(plain, w, captions, "card"));
}

void AddHomeScreen(SampleDataWriter& writer) {
  // The seven actions, named as the popups they open name them. The outing's button stands at x 8,
  // left of the nursing one at x 160: it is narrower, so it ends where that one begins.
  struct Action {
    const char* caption;
    int width;
  };
  static const Action kActions[7] = {{"家事", 160},       {"お出かけ", 152},     {"くつろぐ", 160},  {"部屋で遊ぶ", 160},
                                     {"看病", 160},       {"データを見る", 160}, {"屋敷へ戻る", 160}};
  for (int i = 0; i < 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "obj\\m000_%03d.bmp", i + 5);
    writer.AddPlain(name, CaptionedButtonSheet({kActions[i].caption}, kActions[i].width, 72));
  }
  // The overview: Miona's stamina, condition, growth and fullness.
  writer.AddPlain("obj\\m000_000.bmp", Card(0x203828, {{"ミオナの様子", 12, 14, 16, Caption::kLeft},
                                                         {"体力", 350, 46, 14, Caption::kRight},
                                                         {"調子", 334, 71, 14, Caption::kRight},
                                                         {"成長", 335, 95, 14, Caption::kRight},
                                                         {"満腹度", 335, 121, 14, Caption::kRight}}));
  // An action's card: how often its usual and its special choices were taken, and the stamina
  // it takes of what she has.
  writer.AddPlain("obj\\m000_001.bmp", Card(0x283020, {{"この行動の記録", 12, 14, 16, Caption::kLeft},
                                                         {"これまでの回数", 353, 46, 14, Caption::kRight},
                                                         {"特別な回数", 353, 69, 14, Caption::kRight},
                                                         {"使う体力/いまの体力", 353, 96, 12, Caption::kRight}}));
  writer.AddPlain("obj\\m000_002.bmp", CaptionedPanel("%", 24, 16, 0x404040, {{"%", 12, 8, 13}}));
  // The condition: the happening that troubles her (cells 0 to 4), else how full she is.
  writer.AddPlain("obj\\m000_003.bmp", TextRow({"病気", "風邪", "憑き神", "貧乏神", "不審者", "空腹", "少し空腹", "普通",
                                                 "満足", "満腹"},
                                                48, 26, 12, 0x304830));
  writer.AddPlain("obj\\h001_000.bmp", Digits("h001_000", 10, 16, 24));
  writer.AddPlain("obj\\h001_001.bmp", Digits("h001_001", 3, 16, 24));

  // The popups of layouts 10..21: panels with what each offers or asks over their items, wide
  // enough to hold their close button. The outing's place lists (layouts 12 to 14) ask in the
  // margin left of their items, since the first list's top item sits 16 pixels below its top.
  struct Panel {
    int number, width, height;
    const char* title;
    int x, y;
  };
  const Panel kPanels[] = {{12, 352, 240, "家事をする", 176, 24},   {13, 360, 240, "お出かけ", 180, 24},
                           {14, 360, 300, "どこへ\n行く？", 40, 64},  {15, 320, 240, "くつろぐ", 160, 24},
                           {16, 340, 340, "部屋で遊ぶ", 170, 24},   {17, 360, 220, "看病する", 180, 24},
                           {18, 310, 220, "データを見る", 155, 24}, {19, 260, 200, "家を出ますか？", 130, 24},
                           {20, 210, 180, "どこへ？", 105, 24}};
  for (const Panel& panel : kPanels) {
    char path[32];
    std::snprintf(path, sizeof path, "obj\\m000_%03d.bmp", panel.number);
    writer.AddPlain(path, CaptionedPanel(path, panel.width, panel.height, 0x483828,
                                         {{panel.title, panel.x, panel.y, 20}}));
  }
  // The items by column (sheet B): housework, with Miona (shared by three popups), the three
  // kinds of outing, playing in the room, the places of the outing lists, resting, the room's
  // games, nursing, the two data pages, and the leave question's yes and no. Sheet C holds
  // cooking and the riverside; the sub-lists' sheets their two places each.
  writer.AddPlain("obj\\m001_000.bmp",
                  CaptionedButtonSheet({"家事をする", "ミオナと一緒に", "近くへ", "町へ", "遠くへ", "部屋で遊ぶ",
                                        "ほかの場所 1", "ほかの場所 2", "広場", "牧場", "湖", "音楽会", "画廊",
                                        "図書館", "芝居", "遠出", "港町", "祭り", "山", "昼寝をする", "読書",
                                        "お絵かき", "笛", "積み木", "看病する", "状態", "成績", "はい", "いいえ"},
                                       144, 32));
  writer.AddPlain("obj\\m001_001.bmp", CaptionedButtonSheet({"料理をする", "川辺"}, 144, 32));
  writer.AddPlain("obj\\m001_002.bmp", CaptionedButtonSheet({"花畑", "温泉"}, 144, 32));
  writer.AddPlain("obj\\m001_003.bmp", CaptionedButtonSheet({"隣町", "雪原"}, 144, 32));

  // The help lines: one per popup item (0..28), a comment and a blank line among them.
  std::string help = "// 自宅画面のヘルプ\r\n";
  for (int line = 0; line <= 28; ++line) {
    help += "ヘルプ" + std::to_string(line) + "行目です。\\二行目です。\r\n";
    if (line == 12) help += "\r\n";
  }
  writer.AddPlain("cfg\\rat_tutorial.txt", help);
}

void AddHintWindow(SampleDataWriter& writer) {
  // The window, its title in the corner, the scroll bar's track and thumb.
  auto bordered = [](int width, int height, uint32_t fill) {
    return [=](int x, int y) { return x < 2 || y < 2 || x >= width - 2 || y >= height - 2 ? 0xE0E0D0u : fill; };
  };
  writer.AddPlain("obj\\u000_003.bmp", MakeBmp24(616, 600, bordered(616, 600, 0x202838)));
  writer.AddPlain("obj\\u004_000.bmp", MakeBmp24(152, 120, WithText(bordered(152, 120, 0x382028), 152, "ヒント",
                                                                      76, 60, 28)));
  writer.AddPlain("obj\\u000_006.bmp", MakeBmp24(32, kHintThumbHeight + 16, bordered(32, kHintThumbHeight + 16, 0x181818)));
  writer.AddPlain("obj\\u000_007.bmp", MakeBmp24(16, kHintThumbHeight, bordered(16, kHintThumbHeight, 0x8080A0)));
  // The tabs (the six lists), the options (file order, by key, only the unseen, help) and the
  // scroll buttons (both up and down take the first column), their states told by shade.
  writer.AddPlain("obj\\u000_009.bmp",
                  CaptionedButtonSheet({"一覧 1", "一覧 2", "一覧 3", "一覧 4", "一覧 5", "一覧 6"}, 96, 40));
  writer.AddPlain("obj\\u000_010.bmp", CaptionedButtonSheet({"順番どおり", "並べ替え", "未見だけ", "ヘルプ"}, 104, 40));
  writer.AddPlain("obj\\u000_008.bmp", CaptionedButtonSheet({"≡", "≡"}, 32, 32));
  // The voice icon: four blink frames, each in its row's shade (normal, pointed at, playing).
  std::vector<std::function<uint32_t(int, int)>> icons;
  for (int row = 0; row < 3; ++row)
    for (int frame = 0; frame < 4; ++frame) {
      const uint32_t fill = 0x406040u + static_cast<uint32_t>(frame * 0x0B0500 + row * 0x000A14);
      icons.push_back(WithText(bordered(40, 40, fill), 40, "声", 20, 20, 18 + frame % 2 * 4));
    }
  writer.AddPlain("obj\\u002_000.bmp", MakeBmp24(160, 120, [&](int x, int y) {
                    return icons[static_cast<size_t>(y / 40 * 4 + x / 40)](x % 40, y % 40);
                  }));

  // Lists: event ids from 9000 up, a few sort keys repeated so the key order has ties; list 1
  // holds the grouped event 50441 (seen with 440) and the chained voice.
  int voiceNumber = 0;
  for (int list = 0; list < 6; ++list) {
    std::string text = "// 画像 イベント 並び順 音声\r\n";
    for (int entry = 0; entry < kHintListSizes[list]; ++entry) {
      char picture[32];
      std::snprintf(picture, sizeof picture, "hint\\h%d_%03d", list + 1, entry);
      const int eventId = list == 0 && entry == 3 ? 50441 : 9000 + list * 100 + entry;
      const int key = (kHintListSizes[list] - entry) / 2;
      // The rows take the few sample voices in turn.
      char voice[32];
      std::snprintf(voice, sizeof voice, "cu_%04d", voiceNumber++ % kHintVoiceCount + 1);
      std::string voiceName = voice;
      if (list == 0 && entry == 1) voiceName = "pa_0036";
      // A tab, a comma and a run of spaces each end one field; a comma and a space together
      // would leave an empty field between them.
      text += std::string(picture) + "\t" + std::to_string(eventId) + "," + std::to_string(key) + "   " + voiceName + "\r\n";
      if (entry == 2) text += "\r\n";
      const std::string path = std::string("obj\\") + picture + ".bmp";
      // The row's picture names its list and place.
      const std::string caption = "ヒント " + std::to_string(list + 1) + "-" + std::to_string(entry + 1);
      const uint32_t fill = 0x283848 + static_cast<uint32_t>(entry * 0x040302);
      writer.AddPlain(path, MakeBmp24(320, 72, WithText(bordered(320, 72, fill), 320, caption, 160, 36, 20)));
    }
    writer.AddPlain("cfg\\hint" + std::to_string(list + 1) + ".txt", text);
  }
  writer.AddPlain("hint_voice\\cu_0000.ogg", OggBytes(MakeVoice(22050, 0.3)));
  writer.AddPlain("hint_voice\\pa_0036.ogg", OggBytes(MakeVoice(22050, 0.6)));
  writer.AddPlain("hint_voice\\cu_0038.ogg", OggBytes(MakeVoice(22050, 0.4)));
  for (int n = 1; n <= kHintVoiceCount; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "hint_voice\\cu_%04d.ogg", n);
    writer.AddPlain(path, OggBytes(MakeVoice(22050, 0.3 + 0.1 * n)));
  }
}

}  // namespace

void AddHomeSamples(SampleDataWriter& writer) {
  AddHomeScreen(writer);
  AddHintWindow(writer);
}

}  // namespace sampledata
