#include "tools/sample-data/lib/SampleSystem.h"

#include <string>
#include <vector>

#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/SaveData.h"
#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

uint32_t SystemCellColour(int cell) {
  return static_cast<uint32_t>((0x30 + 9 * cell) & 255) << 16 | static_cast<uint32_t>((0x90 - 5 * cell) & 255) << 8 |
         0x40u;
}

namespace {

// A sheet of columns x rows cells; cell (c, r) is colour(c, r) with label(c, r) over its middle,
// the cell's top-left 4 x 4 pixels always plain.
std::string SystemSheet(int columns, int rows, int cellWidth, int cellHeight, uint32_t (*colour)(int, int),
                        std::string (*label)(const std::string&, int, int), const std::string& path) {
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int c = x / cellWidth, r = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    auto plain = [&](int, int) { return colour(c, r); };
    if (cx < 4 && cy < 4) return colour(c, r);
    const int scale = cellHeight >= 36 ? 2 : 1;
    return WithLabel(plain, cellWidth, label(path, c, r), cellWidth / 2, cellHeight / 2, scale)(cx, cy);
  });
}

uint32_t CellColour(int c, int r) { return SystemCellColour(c + r * 2); }
std::string DigitLabel(const std::string&, int c, int) { return c < 10 ? std::to_string(c) : c == 10 ? "u" : "G"; }
std::string NumberedLabel(const std::string& path, int c, int r) {
  return path.substr(4, 8) + " " + std::to_string(r > 0 ? r : c);
}
std::string LockLabel(const std::string&, int c, int r) { return "lock " + std::to_string(c * 16 + r); }

// The five-state button sheet of both pages: columns page 2, page 1, tab 0, tab 1, back.
std::string StatusButtons() {
  static const char* const kNames[5] = {"page 2", "page 1", "tab 0", "tab 1", "back"};
  static const uint32_t kRowColours[5] = {0x30406A, 0x4A6AA8, 0xA86A30, 0xD08A40, 0x505050};
  static const char* const kRowNames[5] = {"normal", "over", "on", "on over", "disabled"};
  const int w = 200, h = 40;
  return MakeBmp24(5 * w, 5 * h, [=](int x, int y) {
    const int c = x / w, r = y / h, cx = x % w, cy = y % h;
    if (cx == 0 || cy == 0 || cx == w - 1 || cy == h - 1) return 0xF0F0F0u;
    const std::string text = std::string(kNames[c]) + " " + kRowNames[r] + " obj\\k000_008.bmp";
    return WithLabel([&](int, int) { return kRowColours[r]; }, w, text, w / 2, h / 2, 1)(cx, cy);
  });
}

void AddStatusPages(SampleDataWriter& writer) {
  writer.AddPlain("obj\\k000_009.bmp", Plate("obj\\k000_009.bmp", 800, 600, 0x1C2C48, 4));
  writer.AddPlain("obj\\k000_000.bmp", Plate("obj\\k000_000.bmp", 800, 600, 0x2C1C48, 4));
  writer.AddPlain("obj\\k000_007.bmp", Plate("obj\\k000_007.bmp", 800, 600, 0x2C3C28, 4));
  writer.AddPlain("obj\\k000_011.bmp", Plate("obj\\k000_011.bmp", 112, 32, 0x506080));
  writer.AddPlain("obj\\k000_008.bmp", StatusButtons());
  // Digits 0-9, then the jobs' unit and the money's unit.
  writer.AddPlain("obj\\k000_010.bmp", SystemSheet(12, 1, 22, 28, CellColour, DigitLabel, "obj\\k000_010.bmp"));
  writer.AddPlain("obj\\k000_003.bmp", SystemSheet(11, 1, 16, 20, CellColour, DigitLabel, "obj\\k000_003.bmp"));
  writer.AddPlain("obj\\k000_012.bmp", SystemSheet(6, 1, 120, 32, CellColour, NumberedLabel, "obj\\k000_012.bmp"));
  writer.AddPlain("obj\\k000_013.bmp", SystemSheet(8, 1, 40, 40, CellColour, NumberedLabel, "obj\\k000_013.bmp"));
  writer.AddPlain("obj\\k002_000.bmp", SystemSheet(5, 1, 64, 36, CellColour, NumberedLabel, "obj\\k002_000.bmp"));
  writer.AddPlain("obj\\k000_001.bmp", SystemSheet(34, 1, 180, 22, CellColour, NumberedLabel, "obj\\k000_001.bmp"));
  writer.AddPlain("obj\\k000_002.bmp", SystemSheet(16, 1, 64, 64, CellColour, NumberedLabel, "obj\\k000_002.bmp"));
  writer.AddPlain("obj\\k000_015.bmp", SystemSheet(2, 17, 20, 20, CellColour, LockLabel, "obj\\k000_015.bmp"));
  writer.AddPlain("obj\\k000_014.bmp", Plate("obj\\k000_014.bmp", 12, 20, 0xC0C0C0));
  writer.AddPlain("obj\\k000_004.bmp", Plate("obj\\k000_004.bmp", 56, 24, 0x806040));
  writer.AddPlain("obj\\k000_005.bmp", Plate("obj\\k000_005.bmp", 28, 24, 0x408060));
  writer.AddPlain("obj\\k000_006.bmp", Plate("obj\\k000_006.bmp", 28, 24, 0x604080));
  // The knob: a diamond on pure green, which the page keys out.
  writer.AddPlain("obj\\k001_001.bmp", MakeBmp24(16, 24, [](int x, int y) {
                    const int dx = x < 8 ? 7 - x : x - 8, dy = y < 12 ? 11 - y : y - 12;
                    return dx * 12 + dy * 8 <= 96 ? 0xF0D040u : 0x00FF00u;
                  }));
}

// A sheet of columns x rows cells of one size, each named by its column and row (buttons of
// five states take a row each).
std::string NamedSheet(const std::string& path, int columns, int rows, int cellWidth, int cellHeight) {
  static const uint32_t kRowColours[5] = {0x30406A, 0x4A6AA8, 0xA86A30, 0xD08A40, 0x505050};
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int c = x / cellWidth, r = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xF0F0F0u;
    const std::string text = path.substr(4, 8) + " " + std::to_string(c) + "," + std::to_string(r);
    return WithLabel([&](int, int) { return kRowColours[r % 5]; }, cellWidth, text, cellWidth / 2, cellHeight / 2,
                     1)(cx, cy);
  });
}

void AddSaveScreens(SampleDataWriter& writer) {
  writer.AddPlain("obj\\c000_000.bmp", Plate("obj\\c000_000.bmp save", 280, 40, 0x304870, 2));
  writer.AddPlain("obj\\c000_001.bmp", Plate("obj\\c000_001.bmp load", 280, 40, 0x307048, 2));
  writer.AddPlain("obj\\c000_003.bmp", Plate("obj\\c000_003.bmp", 520, 40, 0x283848, 2));
  writer.AddPlain("obj\\c000_002.bmp", NamedSheet("obj\\c000_002.bmp", 6, 5, 48, 32));
  writer.AddPlain("obj\\c000_004.bmp", NamedSheet("obj\\c000_004.bmp", 10, 5, 72, 28));
  // The slot frame: a border and a top band round a clear middle, through which the slot's
  // thumbnail and figures show.
  const int frameW = 392, frameH = 248, band = 20, edge = 5;
  static const uint32_t kFrameColours[3] = {0x6A7AA8, 0xA8B8E8, 0xE8A860};
  writer.AddPlain("obj\\c000_005.bmp", MakeBmp24(frameW, 3 * frameH, [=](int x, int y) {
                    const int row = y / frameH, cy = y % frameH;
                    const std::string text = "obj\\c000_005.bmp " + std::to_string(row);
                    return WithLabel([=](int, int) { return kFrameColours[row]; }, frameW, text, 60, band / 2, 1)(x, cy);
                  }));
  writer.AddPlain("obj\\c000_005.alp", MakeAlphaPlane(frameW, 3 * frameH, [=](int x, int y) {
                    const int cy = y % frameH;
                    const bool solid = x < edge || x >= frameW - edge || cy < edge || cy >= frameH - edge ||
                                       (cy < band && x < 120);
                    return static_cast<uint8_t>(solid ? 255 : 0);
                  }));
  writer.AddPlain("obj\\c000_013.bmp", NamedSheet("obj\\c000_013.bmp", 1, 5, 88, 24));
  writer.AddPlain("obj\\c000_015.bmp", CaptionedButtonSheet({"はい", "いいえ"}, 256, 36));
  writer.AddPlain("obj\\c000_006.bmp", SystemSheet(10, 1, 16, 20, CellColour, DigitLabel, "obj\\c000_006.bmp"));
  writer.AddPlain("obj\\c000_009.bmp", SystemSheet(10, 1, 13, 16, CellColour, DigitLabel, "obj\\c000_009.bmp"));
  writer.AddPlain("obj\\c000_010.bmp", SystemSheet(5, 1, 24, 16, CellColour, NumberedLabel, "obj\\c000_010.bmp"));
  writer.AddPlain("obj\\c000_011.bmp", SystemSheet(6, 1, 96, 24, CellColour, NumberedLabel, "obj\\c000_011.bmp"));
  writer.AddPlain("obj\\c000_008.bmp", Plate("obj\\c000_008.bmp empty", 200, 150, 0x303038));
  writer.AddPlain("obj\\c000_012.bmp", Plate("obj\\c000_012.bmp", 72, 16, 0xC08030));
  writer.AddPlain("obj\\c001_001.bmp", Plate("obj\\c001_001.bmp", 96, 20, 0x30A0C0));
  AddQuestionBox(writer, "obj\\c000_014.bmp");
  AddQuestionBox(writer, "obj\\c900_000.bmp");
  writer.AddPlain("obj\\c001_000.bmp", Plate("obj\\c001_000.bmp clear data", 200, 150, 0x6080A0, 2));
}

// A save's file as the game writes it: the records through the serial stream, packed.
std::string SaveBytes(CSaveData& save) {
  CSerialStream stream(true);
  save.Serialize(stream);
  std::vector<uint8_t>& bytes = stream.GetBuffer();
  CMemoryCompressor packer;
  packer.SetPackSource(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!packer.Pack(9)) return {};
  const auto* packed = reinterpret_cast<const char*>(packer.GetPackedData());
  return std::string(packed, packer.GetPackedSize());
}

struct SampleSave {
  int slot;
  bool holdsGame;
  bool clearData;
  const char* memo;
  int year, month, week, money, fullness, rankPoints;
};

void AddSaves(SampleDataWriter& writer) {
  const SampleSave saves[] = {
      {1, true, false, "二週目の朝", 1, 4, 2, 1234, 87, 120},
      {2, true, true, "クリアデータ", 1, 4, 1, 5160, 0, 2700},
      {3, true, false, "とても長いメモを書いてみました。最後まで表示されるでしょうか。", 2, 1, 3, 9999999, 100, 650},
      {4, false, false, "", 0, 0, 0, 0, 0, 0},  // written, but holding no game: an empty slot
  };
  for (const SampleSave& s : saves) {
    CSaveData save;
    save.m_HasGame = s.holdsGame ? 1 : 0;
    save.m_ClearData = save.m_ClearTag = s.clearData ? 1 : 0;
    save.m_Memo = s.memo;
    save.m_Year = 2024;
    save.m_Month = 3;
    save.m_Day = 10 + s.slot;
    save.m_Hour = 9 + s.slot;
    save.m_Minute = 5 * s.slot;
    CPlayData& data = *save.GetPlayData();
    data.SetInt(pd::kYear, s.year);
    data.SetInt(pd::kMonth, s.month);
    data.SetInt(pd::kWeek, s.week);
    data.SetInt(pd::kMoney, s.money);
    data.SetInt(pd::kFullness, s.fullness);
    data.SetInt(pd::kRankPoints, s.rankPoints);
    std::string path, thumbnail;
    CSaveData::GetSlotPath(s.slot, &path);
    CSaveData::GetSlotThumbnailPath(s.slot, &thumbnail);
    writer.AddPlain(path, SaveBytes(save));
    if (s.holdsGame) writer.AddPlain(thumbnail, Plate(thumbnail, 200, 150, 0x405060 + 0x101010 * s.slot, 2));
  }
}

}  // namespace

void AddSystemPictures(SampleDataWriter& writer) {
  AddStatusPages(writer);
  AddSaveScreens(writer);
}

void AddSystemSamples(SampleDataWriter& writer) {
  AddSystemPictures(writer);
  AddSaves(writer);
}

}  // namespace sampledata
