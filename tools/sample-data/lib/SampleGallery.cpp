#include "tools/sample-data/lib/SampleGallery.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

// Cell 1: rows 111 and 112 of three; cell 2: rows 122, 125, 128 of twelve ("3 / 12"); cell 3:
// rows 142 and 145 of six; cells 4 to 26: every other one.
const int kSampleSeenPictures[] = {111, 112, 122, 125, 128, 142, 145, 204, 206, 208, 210, 212, 214, 216,
                                   218, 220, 222, 224, 226};
const int kSampleSeenPictureCount = static_cast<int>(sizeof kSampleSeenPictures / sizeof kSampleSeenPictures[0]);
const int kSampleSeenReplays[] = {1, 2, 5, 25};
const int kSampleSeenReplayCount = static_cast<int>(sizeof kSampleSeenReplays / sizeof kSampleSeenReplays[0]);
const int kSampleHeardTracks[] = {0, 1, 17, 18};
const int kSampleHeardTrackCount = static_cast<int>(sizeof kSampleHeardTracks / sizeof kSampleHeardTracks[0]);

namespace {

constexpr int kGalleryCells = 26;
constexpr int kEndingReplay = 3;
constexpr int kEndingEventId = 5100;

std::string Format(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// What each cell of the first category shows, in the player's words: the gallery's thumbnails,
// hover pictures and full pictures and the replays' thumbnails say it. Cell 4 is the ending's.
const char* const kSceneNames[kGalleryCells] = {
    "出会いの場面", "春の市場",   "雨の日の帰り道", "村に来た夏", "川辺の散歩", "花畑",       "温泉の宿",
    "隣町へ",       "雪原",       "広場の祭り",     "音楽会",     "画廊にて",   "図書館",     "芝居見物",
    "遠出の日",     "港町",       "山の上",         "昼寝",       "お絵かき",   "笛の練習",   "積み木",
    "牧場",         "湖のほとり", "はじめての料理", "一緒に家事", "星空"};

const std::vector<std::string> kGalleryButtons = {"分類1", "分類2", "分類3", "分類4", "分類5",
                                                 "分類6", "1ページ", "2ページ", "3ページ", "戻る"};

std::string SceneName(int cell) { return kSceneNames[(cell - 1) % kGalleryCells]; }

// A bordered plate of one shade with its words across it, fitted to its width.
std::string WordPlate(const std::string& words, int width, int height, uint32_t fill, int pixelHeight) {
  const int size = FittedTextHeight(words, width - 8, pixelHeight);
  return MakeBmp24(width, height, WithText(BorderedCell(width, height, fill, 0xE0E0D0u), width, words, width / 2,
                                           height / 2, size));
}

// A button sheet of cells too low for CaptionedButtonSheet's margins: the same five row shades,
// each caption a line of the given height.
std::string LowButtonSheet(const std::vector<std::string>& captions, int cellWidth, int cellHeight, int pixelHeight) {
  std::vector<Colour> cells;
  for (int row = 0; row < 5; ++row)
    for (const std::string& caption : captions)
      cells.push_back(WithText(ButtonCell(row, cellWidth, cellHeight), cellWidth, caption, cellWidth / 2,
                               cellHeight / 2, FittedTextHeight(caption, cellWidth - 8, pixelHeight),
                               kButtonRowInk[row]));
  return CellSheet(cells, static_cast<int>(captions.size()), cellWidth, cellHeight);
}

// A row of small figures (a cell number's digits, a count's digits and its separator), each in
// its own shade.
std::string FigureStrip(const std::vector<std::string>& figures, int cellWidth, int cellHeight) {
  std::vector<Colour> cells;
  for (size_t c = 0; c < figures.size(); ++c) {
    const uint32_t fill = static_cast<uint32_t>(0x30 + 11 * c) << 16 | static_cast<uint32_t>(0x70 + 5 * c) << 8 | 0x50;
    cells.push_back(WithText([=](int, int) { return fill; }, cellWidth, figures[c], cellWidth / 2, cellHeight / 2,
                             cellHeight - 2));
  }
  return CellSheet(cells, static_cast<int>(cells.size()), cellWidth, cellHeight);
}

std::vector<std::string> Digits(int count) {
  std::vector<std::string> digits;
  for (int d = 0; d < count; ++d) digits.push_back(std::to_string(d));
  return digits;
}

// A full-screen picture in 256 colours: a gradient of its own hue with what it shows written
// large in white (index 255) on a dark rim (index 0).
std::string FullPicture(const std::string& words, int hue) {
  const auto written = WithText([](int, int) { return 0x808080u; }, 800, words, 400, 300, 64);
  return MakeBmp8(
      800, 600,
      [=](int i) {
        if (i == 255) return 0xFFFFFFu;
        const uint32_t v = static_cast<uint32_t>(i);
        return ((v * (hue & 3)) / 3 & 255) << 16 | ((v * ((hue >> 2) & 3)) / 3 & 255) << 8 | (v / 2 + 40);
      },
      [=](int x, int y) {
        const uint32_t c = written(x, y);
        if (c != 0x808080u) return static_cast<uint8_t>((c & 255) > 0x80 ? 255 : 0);
        return static_cast<uint8_t>((x + y) * 254 / 1400);
      });
}

struct PictureRow {
  int number;
  std::string picture;
  std::vector<std::string> layers;
};

std::vector<std::vector<PictureRow>> GalleryCells() {
  std::vector<std::vector<PictureRow>> cells;
  cells.push_back({{111, "ev\\ev01a", {"sc\\sc01", "ev\\ev01a_face"}},
                   {112, "EV/EV01B", {"sc\\sc01"}},
                   {113, "ev\\ev01c", {}}});
  std::vector<PictureRow> twelve;
  for (int j = 1; j <= 12; ++j) twelve.push_back({120 + j, Format("ev\\ev02_%02d", j), {}});
  cells.push_back(twelve);
  std::vector<PictureRow> six;
  for (int j = 1; j <= 6; ++j) six.push_back({140 + j, Format("ev\\ev03_%02d", j), {}});
  cells.push_back(six);
  for (int k = 4; k <= kGalleryCells; ++k) cells.push_back({{200 + k, Format("ev\\ev%02d", k), {}}});
  return cells;
}

bool IsSeenPicture(int number) {
  for (int i = 0; i < kSampleSeenPictureCount; ++i)
    if (kSampleSeenPictures[i] == number) return true;
  return false;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
  return s;
}

// A layer's words: the band along the bottom, or the face drawn over the meeting.
std::string LayerName(const std::string& layer) { return Lower(layer) == "sc\\sc01" ? "帯" : "顔"; }

void AddPictureGallery(SampleDataWriter& writer) {
  const auto cells = GalleryCells();
  std::string list = "// picture gallery, category 1: #p,hover / number,picture,layers... / ##\r\n";
  int hue = 1;
  for (size_t k = 0; k < cells.size(); ++k) {
    const int cell = static_cast<int>(k + 1);
    const std::string hover = Format("g%03d", cell), scene = SceneName(cell);
    list += "#p," + hover + "\r\n";
    writer.AddPlain("obj\\" + hover + ".bmp", WordPlate(scene + "\nを見る", 112, 112, 0x604878, 16));
    int shot = 0;
    for (const PictureRow& row : cells[k]) {
      ++shot;
      list += std::to_string(row.number) + "," + row.picture;
      for (const std::string& layer : row.layers) list += "," + layer;
      list += "\r\n";
      // A cell of several pictures names each by its place among them.
      const std::string words = cells[k].size() > 1 ? scene + "\n" + std::to_string(shot) + "枚目" : scene;
      const std::string picture = Lower(row.picture) + ".bmp";
      writer.AddPlain("obj\\small_app\\" + picture,
                      WordPlate(words, 96, 72, 0x305878 + 0x0A0400 * (row.number % 8), 13));
      for (const std::string& layer : row.layers)
        writer.AddPlain("obj\\small_app\\" + Lower(layer) + ".bmp", WordPlate(LayerName(layer), 48, 24, 0x80A040, 13));
      if (IsSeenPicture(row.number)) writer.AddPlain(picture, FullPicture(words, hue++ % 15 + 1));
    }
    list += "##\r\n";
  }
  writer.AddPlain("cfg\\cgview1.txt", list);
  // A second category of one cell with a variant row.
  writer.AddPlain("cfg\\cgview2.txt", "// category 2\r\n#p,g101\r\n301,ev\\ev30,ev\\ev30_b\r\n##\r\n");
  // The other categories are there, with nothing in them yet.
  for (int category = 3; category <= 6; ++category)
    writer.AddPlain("cfg\\cgview" + std::to_string(category) + ".txt", "// category " + std::to_string(category) + "\r\n");
  writer.AddPlain("obj\\g101.bmp", WordPlate("秋の夕暮れ\nを見る", 112, 112, 0x487860, 16));
  writer.AddPlain("obj\\small_app\\ev\\ev30.bmp", WordPlate("秋の夕暮れ", 96, 72, 0x708030, 13));
  // The layer over the first rows: a frame band with its alpha plane, placed by cfg\super_sc.txt.
  writer.AddPlain("sc\\sc01.bmp", MakeBmp24(800, 600, WithText([](int, int) { return 0x202830u; }, 800,
                                                               "出会いの場面の帯", 400, 570, 24)));
  writer.AddPlain("sc\\sc01.alp", MakeAlphaPlane(800, 600, [](int, int y) {
                    return static_cast<uint8_t>(y >= 540 ? 220 : 0);
                  }));
  writer.AddPlain("ev\\ev01a_face.bmp", WordPlate("驚いた顔", 200, 200, 0xC08060, 32));

  writer.AddPlain("obj\\c000_016.bmp", WordPlate("思い出の絵", 280, 40, 0x304860, 24));
  // The ten buttons: categories 1 to 6, pages 1 to 3, back; the lit one of each group is the
  // shown category and the shown page.
  writer.AddPlain("obj\\c000_017.bmp", CaptionedButtonSheet(kGalleryButtons, 72, 28));
  // The cell frame: a border and a top band round a clear middle where the thumbnail shows; the
  // cell's number and counts are drawn on the band.
  writer.AddPlain("obj\\c000_018.bmp", MakeBmp24(112, 112, [](int, int) { return 0x7080B0u; }));
  writer.AddPlain("obj\\c000_018.alp", MakeAlphaPlane(112, 112, [](int x, int y) {
                    return static_cast<uint8_t>(x < 4 || x >= 108 || y < 28 || y >= 108 ? 255 : 0);
                  }));
  writer.AddPlain("obj\\c000_019.bmp", FigureStrip(Digits(10), 13, 16));
  std::vector<std::string> counts = Digits(10);
  counts.push_back("/");
  writer.AddPlain("obj\\c000_020.bmp", FigureStrip(counts, 10, 14));
}

void AddReplayGallery(SampleDataWriter& writer) {
  // The third entry is the ending, marked seen when its event ends.
  std::string list = "// replay gallery, category 1: number,thumbnail,hover,event id,closing event id\r\n";
  for (int k = 1; k <= kGalleryCells; ++k) {
    const std::string thumbnail = Format("rp%02d", k), hover = Format("r%03d", k);
    const std::string event = k == kEndingReplay ? std::to_string(kEndingEventId) + "," + std::to_string(kEndingEventId)
                                                 : std::to_string(9000 + k) + ",0";
    list += std::to_string(k) + "," + thumbnail + "," + hover + "," + event + "\r\n";
    const std::string scene = k == kEndingReplay ? std::string("結末") : SceneName(k);
    writer.AddPlain("obj\\small_app\\cg\\" + thumbnail + ".bmp",
                    WordPlate(scene, 96, 72, 0x784830 + 0x000A04 * (k % 8), 13));
    writer.AddPlain("obj\\" + hover + ".bmp", WordPlate(scene + "\nをもう一度", 112, 112, 0x786048, 16));
  }
  writer.AddPlain("cfg\\playview1.txt", list);
  writer.AddPlain("cfg\\playview2.txt", "// category 2\r\n30,rp30,r030,9030,0\r\n");
  for (int category = 3; category <= 6; ++category)
    writer.AddPlain("cfg\\playview" + std::to_string(category) + ".txt",
                    "// category " + std::to_string(category) + "\r\n");
  writer.AddPlain("obj\\small_app\\cg\\rp30.bmp", WordPlate("秋の夕暮れ", 96, 72, 0x305048, 13));
  writer.AddPlain("obj\\r030.bmp", WordPlate("秋の夕暮れ\nをもう一度", 112, 112, 0x486078, 16));
  writer.AddPlain("obj\\c000_021.bmp", WordPlate("思い出の場面", 280, 40, 0x603048, 24));
}

// The tracks' titles, in the music table's order: the story's own pieces by where they play,
// the short tones by their place, the staff roll's and the theme without its singing.
std::string TrackTitle(int track) {
  switch (track) {
    case 0: return "わが家の曲";
    case 1: return "仕事場の曲";
    case 3: return "朝の曲";
    case 4: return "夕暮れの曲";
    case 17: return "スタッフロールの曲";
    case 18: return "主題歌（歌なし）";
    default: return "短い調べ その" + std::to_string(track + 1);
  }
}

void AddMusicRoom(SampleDataWriter& writer) {
  writer.AddPlain("obj\\c000_022.bmp", WordPlate("音楽室", 280, 40, 0x306048, 24));
  writer.AddPlain("obj\\c000_023.bmp", MakeBmp24(520, 40, BorderedCell(520, 40, 0x284838, 0xE0E0D0u)));
  writer.AddPlain("obj\\c000_024.bmp", LowButtonSheet({"再生", "休止", "停止", "前の曲", "次の曲", "戻る"}, 56, 28, 14));
  writer.AddPlain("obj\\c000_025.bmp", LowButtonSheet({"1曲くり返し", "全曲を順に", "ランダム"}, 104, 28, 14));
  std::vector<std::string> titles;
  for (int t = 0; t < 19; ++t) titles.push_back(TrackTitle(t));
  // The playing track's title, written where the strip leaves room.
  std::vector<Colour> titleCells;
  for (int t = 0; t < 19; ++t)
    titleCells.push_back(WithText(BorderedCell(200, 24, 0x305840 + 0x000804u * static_cast<uint32_t>(t % 8)), 200,
                                  titles[static_cast<size_t>(t)], 100, 12, 16));
  writer.AddPlain("obj\\c013_000.bmp", CellSheet(titleCells, 19, 200, 24));
  std::vector<std::string> numbered;
  for (int t = 0; t < 19; ++t) numbered.push_back(std::to_string(t + 1) + ". " + titles[static_cast<size_t>(t)]);
  writer.AddPlain("obj\\c012_000.bmp", LowButtonSheet(numbered, 240, 16, 13));
  // The tracks the sound and movie families do not write: a second each, a semitone apart.
  for (int t = 2; t < 19; ++t) {
    if (t == 17) continue;  // bgm_018 is the staff roll's
    const std::string path = t == 18 ? "bgm\\Pelotrin_Full_Vo Off.ogg" : Format("bgm\\bgm_%03d.ogg", t + 1);
    if (IsComposedTrack(path)) continue;  // the story's own music
    writer.AddPlain(path, OggBytes(MakeTone(22050, 2, 1.0, 220.0 * std::pow(2.0, t / 12.0), 0.4), 0.1f));
  }
}

// The rule picture of the effect sample's bitmap fade: a radial ramp in 256 greys.
void AddEffectRule(SampleDataWriter& writer) {
  writer.AddPlain("effect\\effect53.bmp", MakeBmp8(
                                              800, 600, [](int i) { return static_cast<uint32_t>(i) * 0x010101u; },
                                              [](int x, int y) {
                                                const double d = std::hypot(x - 400.0, y - 300.0) / 500.0;
                                                return static_cast<uint8_t>(d >= 1.0 ? 255 : d * 255.0);
                                              }));
  // The two backgrounds the sample plays into each other.
  writer.AddPlain("bg\\bg00e1.bmp", FullPicture("切り替えの前", 6));
  writer.AddPlain("bg\\bg05m.bmp", FullPicture("切り替えの後", 9));
}

// save\cfg.sav in its packed form: fresh settings with the sample progress.
std::string ProgressBytes() {
  CConfigData config;
  config.SetAutoSave(false);
  config.SetDefaults();
  config.Reset();
  for (int i = 0; i < kSampleSeenPictureCount; ++i) config.m_CgSeen[static_cast<size_t>(kSampleSeenPictures[i])] = 1;
  for (int i = 0; i < kSampleSeenReplayCount; ++i) config.m_ReplaySeen[static_cast<size_t>(kSampleSeenReplays[i])] = 1;
  for (int i = 0; i < kSampleHeardTrackCount; ++i) config.m_BgmHeard[kSampleHeardTracks[i]] = 1;
  return PackedRecord([&](CSerialStream& stream) { config.Serialize(stream); });
}

}  // namespace

void AddGalleryPictures(SampleDataWriter& writer) {
  AddPictureGallery(writer);
  AddReplayGallery(writer);
  AddMusicRoom(writer);
  AddEffectRule(writer);
}

void AddGallerySamples(SampleDataWriter& writer) { AddGalleryPictures(writer); }

void AddGalleryProgress(SampleDataWriter& writer) { writer.AddPlain(kConfigPath, ProgressBytes()); }

}  // namespace sampledata
