#include "tools/sample-data/lib/SampleDialogs.h"

#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace sampledata {

namespace {

// The box the yes / no buttons (obj\b000_011.bmp) sit in: 352 x 216 at (224, 192), the buttons
// at 96 and 136 from its top.
std::string QuestionBox(const std::string& path, const std::string& question, uint32_t top, uint32_t bottom) {
  constexpr int kWidth = 352, kHeight = 216;
  auto shade = [=](int, int y) {
    auto channel = [&](int shift) {
      const int a = static_cast<int>(top >> shift & 0xFF), b = static_cast<int>(bottom >> shift & 0xFF);
      return static_cast<uint32_t>(a + (b - a) * y / (kHeight - 1)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
  };
  return MakeBmp24(kWidth, kHeight,
                   WithLabel(WithLabel(shade, kWidth, path, kWidth / 2, 30, 2), kWidth, question, kWidth / 2, 70, 3));
}

}  // namespace

void AddDialogSamples(SampleDataWriter& writer) {
  writer.AddPlain("obj\\b000_009.bmp", QuestionBox("obj\\b000_009.bmp", "are you sure?", 0x304030, 0x182018));
  writer.AddPlain("obj\\f000_007.bmp", QuestionBox("obj\\f000_007.bmp", "back to title?", 0x283048, 0x141824));
}

}  // namespace sampledata
