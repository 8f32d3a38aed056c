#include "tools/sample-data/lib/SampleDialogs.h"

#include <iterator>

#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

namespace {

// The dialog puts the box and its buttons where its kind says; buttonsTop is the first button's
// y less the box's. Each box is as wide as its buttons with the margin the dialog leaves before
// them (48 pixels) on both sides.
const QuestionBoxLayout kBoxes[] = {
    {"obj\\b000_009.bmp", 352, 216, 96, "よろしいですか？", 0x304030, 0x182018},
    {"obj\\b000_010.bmp", 352, 216, 96, "ゲームを終了しますか？", 0x403020, 0x201810},
    {"obj\\f000_007.bmp", 352, 216, 96, "タイトルに戻りますか？", 0x283048, 0x141824},
    {"obj\\p000_003.bmp", 352, 200, 88, "この量の食料を\n送りますか？", 0x303850, 0x181C28},
    {"obj\\p000_004.bmp", 352, 200, 88, "食料が足りません。\nそれでも送りますか？", 0x603030, 0x301818},
    {"obj\\c000_014.bmp", 352, 216, 96, "このデータに上書きして\n保存しますか？", 0x283050, 0x141828},
    {"obj\\s000_005.bmp", 300, 200, 112, "この品物を買いますか？", 0x403848, 0x201C24},
    {"obj\\t001_000.bmp", 352, 200, 96, "この手紙を\nもう一度読みますか？", 0x384050, 0x1C2028},
    {"obj\\c900_000.bmp", 352, 216, 96, "保存できませんでした。", 0x502830, 0x281418},
};

}  // namespace

const QuestionBoxLayout* QuestionBoxes(size_t* count) {
  *count = std::size(kBoxes);
  return kBoxes;
}

std::string QuestionBox(const QuestionBoxLayout& box) {
  const int width = box.width, height = box.height;
  const uint32_t top = box.top, bottom = box.bottom;
  auto shade = [=](int x, int y) {
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0xE0E0D0u;
    auto channel = [&](int shift) {
      const int a = static_cast<int>(top >> shift & 0xFF), b = static_cast<int>(bottom >> shift & 0xFF);
      return static_cast<uint32_t>(a + (b - a) * y / (height - 1)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
  };
  return MakeBmp24(width, height, WithText(shade, width, box.question, width / 2, box.buttonsTop / 2 + 2, 20,
                                           0xFFFFFF, box.path));
}

void AddQuestionBox(SampleDataWriter& writer, const std::string& path) {
  for (const QuestionBoxLayout& box : kBoxes)
    if (path == box.path) writer.AddPlain(path, QuestionBox(box));
}

void AddDialogSamples(SampleDataWriter& writer) {
  AddQuestionBox(writer, "obj\\b000_009.bmp");
  AddQuestionBox(writer, "obj\\f000_007.bmp");
}

}  // namespace sampledata
