/*
 * Draws one framed card with a title and a click prompt, each caption wrapping the colour function
 * before it, and files it under a fixed path.
 */
#include "tools/sample-data/lib/SampleMainScreen.h"

#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

void AddMainScreenSamples(SampleDataWriter& writer) {
  const char* const path = "obj\\w000_002.bmp";
  auto card = [](int x, int y) -> uint32_t {
    if (x < 8 || y < 8 || x >= kClickCardWidth - 8 || y >= kClickCardHeight - 8) return 0xD0C090u;
    // Adds at most 47 to the blue channel's 0x40, so the shading never carries into green.
    return 0x203040u + static_cast<uint32_t>(y * 48 / kClickCardHeight);
  };
  // A card that waits for a click: it says so.
  auto titled = WithText(card, kClickCardWidth, "ひと休み", kClickCardWidth / 2, kClickCardHeight / 2, 48);
  writer.AddPlain(path, MakeBmp24(kClickCardWidth, kClickCardHeight,
                                  WithText(titled, kClickCardWidth, "クリックで続きへ", kClickCardWidth / 2,
                                           kClickCardHeight * 2 / 3, 28, 0xFFFF80)));
}

}  // namespace sampledata
