#include "tools/sample-data/lib/SampleScreens.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// A vertical gradient between two colours.
std::function<uint32_t(int, int)> Gradient(uint32_t top, uint32_t bottom, int height) {
  return [=](int, int y) { return Mix(top, bottom, height > 1 ? static_cast<double>(y) / (height - 1) : 0.0); };
}

// A picture of one colour scheme, edged or not, with its captions written over it in ink.
std::string GradientPicture(int width, int height, uint32_t top, uint32_t bottom, const std::vector<Caption>& captions,
                            bool edged = true, uint32_t ink = 0xFFFFFF) {
  auto colour = Gradient(top, bottom, height);
  std::function<uint32_t(int, int)> framed = [=](int x, int y) {
    if (edged && (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)) return 0xE0E0E0u;  // the edges show
    return colour(x, y);
  };
  for (const Caption& caption : captions)
    framed = WithText(framed, width, caption.text, caption.x, caption.y, caption.pixelHeight, ink);
  return MakeBmp24(width, height, framed);
}

void AddBackdrop(SampleDataWriter& writer) {
  // The bands are drawn from their first pixel column stretched across the screen, so they have
  // no edge: their gradient is what shows.
  writer.AddPlain("obj\\b000_000.bmp", GradientPicture(800, 80, 0x1A2A5A, 0x3A5A9A, {}, false));
  writer.AddPlain("obj\\b000_001.bmp", GradientPicture(800, 160, 0x3A5A9A, 0x1A2A5A, {}, false));
  // The scroller and the strips are the backdrop of the title, the options, save and load and the
  // galleries: they carry no writing, which would run under those screens' own.
  writer.AddPlain("obj\\b000_002.bmp", MakeBmp24(640, 480, [](int x, int y) {
                    double wave = std::sin(x * 0.02) * std::cos(y * 0.03);
                    return Mix(0x203060, 0x6080C0, 0.5 + wave * 0.5);
                  }));
  // Three 800 x 432 strips side by side; pure green is transparent and lets the scroller show.
  // Each strip has its own shade, so a strip drawn out of place shows.
  writer.AddPlain("obj\\b000_003.bmp", MakeBmp24(2400, 432, [](int x, int y) {
                    const int strip = x / 800, px = x % 800;
                    const bool window = (px / 100 + y / 108) % 2 == 0 && px % 100 > 10 && y % 108 > 10;
                    const uint32_t top = 0x402850u + static_cast<uint32_t>(strip) * 0x081000u;
                    return window ? 0x00FF00u : Mix(top, 0x806090, static_cast<double>(y) / 431);
                  }));
}

void AddTitle(SampleDataWriter& writer) {
  // The title logo, drawn by the title animation and over the title menu.
  writer.AddPlain("obj\\b000_004.bmp", GradientPicture(128, 128, 0xC08030, 0x804010,
                                                       {{"ヴェルモラ", 64, 54, FittedTextHeight("ヴェルモラ", 116, 24)},
                                                        {"サンプル版", 64, 92, 14}}));
  writer.AddPlain("obj\\b000_005.bmp", GradientPicture(256, 40, 0x305070, 0x203040, {{"三か月の物語", 128, 20, 18}}));
  writer.AddPlain("obj\\b000_006.bmp", GradientPicture(272, 64, 0x70A040, 0x406020, {{"ヴェルモラ", 136, 32, 28}}));
  // The menu's panel: the buttons sit at its two ends, the help line in its middle.
  writer.AddPlain("obj\\b000_007.bmp", GradientPicture(800, 200, 0x202838, 0x101418, {{"タイトルメニュー", 400, 20, 16}}));
  writer.AddPlain("obj\\b000_008.bmp", CaptionedButtonSheet({"はじめから", "クリア後から", "ロード", "つづきから", "設定",
                                                             "ヘルプ", "CG", "回想", "音楽", "終了"},
                                                            176, 40));
  // The quit question and its yes / no sheet.
  AddQuestionBox(writer, "obj\\b000_010.bmp");
  writer.AddPlain("obj\\b000_011.bmp", CaptionedButtonSheet({"はい", "いいえ"}, 256, 40));
}

void AddStartupAndEnd(SampleDataWriter& writer) {
  writer.AddPlain("obj\\a000_000.bmp", GradientPicture(800, 600, 0xF0F0F0, 0xA0A8C0,
                                                       {{"ヴェルモラ制作室", 400, 270, 48}, {"サンプル版", 400, 340, 28}},
                                                       true, 0x202040));
  writer.AddPlain("obj\\a000_001.bmp",
                  GradientPicture(800, 600, 0x102030, 0x304060,
                                  {{"ご注意", 400, 200, 40},
                                   {"この作品はサンプルです。\n登場する人物・団体・地名は\nすべて架空のものです。", 400, 330, 26}}));
  // The buttons sit at (272, 328) and (272, 368): the words stay above them.
  writer.AddPlain("obj\\v_000_000.bmp", GradientPicture(800, 600, 0x301020, 0x100810,
                                                        {{"おわり", 400, 180, 56},
                                                         {"遊んでくれてありがとうございました", 400, 270, 24}}));
  writer.AddPlain("obj\\v_000_001.bmp", CaptionedButtonSheet({"クリアデータをセーブ", "タイトルへ"}, 256, 40));
}

}  // namespace

void AddScreenPictures(SampleDataWriter& writer) {
  AddStartupAndEnd(writer);
  AddBackdrop(writer);
  AddTitle(writer);
}

void AddScreenSamples(SampleDataWriter& writer) {
  AddScreenPictures(writer);
  // The logo's seven character voices.
  const char* const codes[] = {"lu", "ta", "py", "me", "cu", "pa", "ma"};
  for (int i = 0; i < 7; ++i)
    writer.AddPlain(std::string("voice\\") + codes[i] + "5_0000.ogg", OggBytes(MakeVoice(22050, 0.8 + i * 0.1)));
  // The title's two looping ambiences (se_476 already sits in se.pak).
  writer.AddPlain("se\\se_263.ogg", OggBytes(MakeMusic(44100, 3.0), 0.2f));
}

}  // namespace sampledata
