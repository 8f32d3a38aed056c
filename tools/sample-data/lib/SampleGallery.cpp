#include "tools/sample-data/lib/SampleGallery.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/ConfigData.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"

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

// Cells of five button states a column, each named by its column and row.
std::string GalleryButtonSheet(const std::string& path, int columns, int rows, int cellWidth, int cellHeight) {
  static const uint32_t kRowColours[5] = {0x3A5070, 0x5A80B0, 0xB07A3A, 0xD89A50, 0x24282C};  // disabled darkest
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int c = x / cellWidth, r = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xF0F0F0u;
    const std::string text = path.substr(4, 8) + " " + std::to_string(c) + "," + std::to_string(r);
    return WithLabel([&](int, int) { return kRowColours[r % 5]; }, cellWidth, text, cellWidth / 2,
                     cellHeight / 2, 1, kButtonRowInk[r % 5])(cx, cy);
  });
}

// One row of cells, each with its own colour and its column's label.
std::string StripSheet(const std::string& path, int columns, int cellWidth, int cellHeight, bool digits) {
  return MakeBmp24(columns * cellWidth, cellHeight, [=](int x, int y) {
    const int c = x / cellWidth, cx = x % cellWidth;
    const uint32_t colour = static_cast<uint32_t>(0x30 + 11 * c) << 16 | static_cast<uint32_t>(0x70 + 5 * c) << 8 | 0x50;
    const std::string text = digits ? (c < 10 ? std::to_string(c) : "/") : path.substr(4, 8) + " " + std::to_string(c);
    return WithLabel([=](int, int) { return colour; }, cellWidth, text, cellWidth / 2, cellHeight / 2, 1)(cx, y);
  });
}

// A full-screen picture in 256 colours: a gradient of its own hue with its name written large.
std::string FullPicture(const std::string& path, int hue) {
  const int scale = 4;
  const int left = (800 - LabelWidth(path, scale)) / 2, top = (600 - LabelHeight(scale)) / 2;
  return MakeBmp8(
      800, 600,
      [=](int i) {
        if (i == 255) return 0xFFFFFFu;
        const uint32_t v = static_cast<uint32_t>(i);
        return ((v * (hue & 3)) / 3 & 255) << 16 | ((v * ((hue >> 2) & 3)) / 3 & 255) << 8 | (v / 2 + 40);
      },
      [=](int x, int y) {
        if (LabelInk(path, scale, x - left, y - top)) return static_cast<uint8_t>(255);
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

void AddPictureGallery(SampleDataWriter& writer) {
  const auto cells = GalleryCells();
  std::string list = "// picture gallery, category 1: #p,hover / number,picture,layers... / ##\r\n";
  int hue = 1;
  for (size_t k = 0; k < cells.size(); ++k) {
    const std::string hover = Format("g%03d", static_cast<int>(k + 1));
    list += "#p," + hover + "\r\n";
    writer.AddPlain("obj\\" + hover + ".bmp", Plate("obj\\" + hover + ".bmp", 112, 112, 0x604878, 1));
    for (const PictureRow& row : cells[k]) {
      list += std::to_string(row.number) + "," + row.picture;
      for (const std::string& layer : row.layers) list += "," + layer;
      list += "\r\n";
      const std::string picture = Lower(row.picture) + ".bmp";
      const std::string thumbnail = "obj\\small_app\\" + picture;
      writer.AddPlain(thumbnail, Plate(thumbnail.substr(14), 96, 72, 0x305878 + 0x0A0400 * (row.number % 8)));
      for (const std::string& layer : row.layers) {
        const std::string small = "obj\\small_app\\" + Lower(layer) + ".bmp";
        writer.AddPlain(small, Plate(small.substr(14), 48, 24, 0x80A040));
      }
      if (IsSeenPicture(row.number)) writer.AddPlain(picture, FullPicture(picture, hue++ % 15 + 1));
    }
    list += "##\r\n";
  }
  writer.AddPlain("cfg\\cgview1.txt", list);
  // A second category of one cell with a variant row.
  writer.AddPlain("cfg\\cgview2.txt", "// category 2\r\n#p,g101\r\n301,ev\\ev30,ev\\ev30_b\r\n##\r\n");
  // The other categories are there, with nothing in them yet.
  for (int category = 3; category <= 6; ++category)
    writer.AddPlain("cfg\\cgview" + std::to_string(category) + ".txt", "// category " + std::to_string(category) + "\r\n");
  writer.AddPlain("obj\\g101.bmp", Plate("obj\\g101.bmp", 112, 112, 0x487860, 1));
  writer.AddPlain("obj\\small_app\\ev\\ev30.bmp", Plate("ev\\ev30.bmp", 96, 72, 0x708030));
  // The layer over the first rows: a frame band with its alpha plane, placed by cfg\super_sc.txt.
  writer.AddPlain("sc\\sc01.bmp", MakeBmp24(800, 600, WithLabel([](int, int) { return 0x202830u; }, 800,
                                                                "sc\\sc01.bmp", 400, 570, 2)));
  writer.AddPlain("sc\\sc01.alp", MakeAlphaPlane(800, 600, [](int, int y) {
                    return static_cast<uint8_t>(y >= 540 ? 220 : 0);
                  }));
  writer.AddPlain("ev\\ev01a_face.bmp", Plate("ev\\ev01a_face.bmp", 200, 200, 0xC08060, 2));

  writer.AddPlain("obj\\c000_016.bmp", Plate("obj\\c000_016.bmp pictures", 280, 40, 0x304860, 2));
  writer.AddPlain("obj\\c000_017.bmp", GalleryButtonSheet("obj\\c000_017.bmp", 10, 5, 72, 28));
  // The cell frame: a border and a top band round a clear middle where the thumbnail shows.
  writer.AddPlain("obj\\c000_018.bmp", MakeBmp24(112, 112, WithLabel([](int, int) { return 0x7080B0u; }, 112,
                                                                   "c000_018", 56, 12, 1)));
  writer.AddPlain("obj\\c000_018.alp", MakeAlphaPlane(112, 112, [](int x, int y) {
                    return static_cast<uint8_t>(x < 4 || x >= 108 || y < 28 || y >= 108 ? 255 : 0);
                  }));
  writer.AddPlain("obj\\c000_019.bmp", StripSheet("obj\\c000_019.bmp", 10, 13, 16, true));
  writer.AddPlain("obj\\c000_020.bmp", StripSheet("obj\\c000_020.bmp", 11, 10, 14, true));
}

void AddReplayGallery(SampleDataWriter& writer) {
  // The third entry is the ending, marked seen when its event ends.
  std::string list = "// replay gallery, category 1: number,thumbnail,hover,event id,closing event id\r\n";
  for (int k = 1; k <= kGalleryCells; ++k) {
    const std::string thumbnail = Format("rp%02d", k), hover = Format("r%03d", k);
    const std::string event = k == kEndingReplay ? std::to_string(kEndingEventId) + "," + std::to_string(kEndingEventId)
                                                 : std::to_string(9000 + k) + ",0";
    list += std::to_string(k) + "," + thumbnail + "," + hover + "," + event + "\r\n";
    writer.AddPlain("obj\\small_app\\cg\\" + thumbnail + ".bmp",
                    Plate("cg\\" + thumbnail + ".bmp", 96, 72, 0x784830 + 0x000A04 * (k % 8)));
    writer.AddPlain("obj\\" + hover + ".bmp", Plate("obj\\" + hover + ".bmp", 112, 112, 0x786048, 1));
  }
  writer.AddPlain("cfg\\playview1.txt", list);
  writer.AddPlain("cfg\\playview2.txt", "// category 2\r\n30,rp30,r030,9030,0\r\n");
  for (int category = 3; category <= 6; ++category)
    writer.AddPlain("cfg\\playview" + std::to_string(category) + ".txt",
                    "// category " + std::to_string(category) + "\r\n");
  writer.AddPlain("obj\\small_app\\cg\\rp30.bmp", Plate("cg\\rp30.bmp", 96, 72, 0x305048));
  writer.AddPlain("obj\\r030.bmp", Plate("obj\\r030.bmp", 112, 112, 0x486078, 1));
  writer.AddPlain("obj\\c000_021.bmp", Plate("obj\\c000_021.bmp replay", 280, 40, 0x603048, 2));
}

void AddMusicRoom(SampleDataWriter& writer) {
  writer.AddPlain("obj\\c000_022.bmp", Plate("obj\\c000_022.bmp music", 280, 40, 0x306048, 2));
  writer.AddPlain("obj\\c000_023.bmp", Plate("obj\\c000_023.bmp", 520, 40, 0x284838, 2));
  writer.AddPlain("obj\\c000_024.bmp", GalleryButtonSheet("obj\\c000_024.bmp", 6, 5, 56, 28));
  writer.AddPlain("obj\\c000_025.bmp", GalleryButtonSheet("obj\\c000_025.bmp", 3, 5, 104, 28));
  writer.AddPlain("obj\\c013_000.bmp", StripSheet("obj\\c013_000.bmp", 19, 200, 24, false));
  writer.AddPlain("obj\\c012_000.bmp", GalleryButtonSheet("obj\\c012_000.bmp", 19, 5, 240, 16));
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
  writer.AddPlain("bg\\bg00e1.bmp", FullPicture("bg\\bg00e1.bmp", 6));
  writer.AddPlain("bg\\bg05m.bmp", FullPicture("bg\\bg05m.bmp", 9));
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
  CSerialStream stream(true);
  config.Serialize(stream);
  std::vector<uint8_t>& bytes = stream.GetBuffer();
  CMemoryCompressor packer;
  packer.SetPackSource(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!packer.Pack(9)) return {};
  return std::string(reinterpret_cast<const char*>(packer.GetPackedData()), packer.GetPackedSize());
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
