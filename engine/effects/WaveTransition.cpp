#include "engine/effects/WaveTransition.h"

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/SinTable.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImage.h"

namespace {

constexpr int kBand = 4;

D3DCOLOR WhiteWithAlpha(int alpha) { return (static_cast<D3DCOLOR>(alpha) << 24) | 0xFFFFFFu; }

// The sine's arithmetic shift rounds toward minus infinity; only a sine of exactly 1.0 reaches
// the full swing.
int Shift(int angle, int swing) { return (FixedSin(angle) * swing) >> 16; }

// One band of an image drawn shifted: a row band by shift sideways, a column band up or down.
void DrawBand(CD3DImage* image, bool columns, int at, int shift, int w, int h, D3DCOLOR color) {
  RECT destination, source;
  if (columns) {
    destination = RECT{at, shift, at + kBand, h + shift};
    source = RECT{at, 0, at + kBand, h};
  } else {
    destination = RECT{shift, at, w + shift, at + kBand};
    source = RECT{0, at, w, at + kBand};
  }
  image->DrawStretch(destination, source, color, nullptr, nullptr);
}

// Every whole band of one image (a remainder thinner than a band is left out), the shift of the
// band at pixel position p taken from angle base + p.
void DrawWave(CD3DImage* image, bool columns, int base, int swing, D3DCOLOR color) {
  auto [w, h] = image->GetSize();
  int length = columns ? w : h;
  for (int at = 0; at + kBand - 1 < length; at += kBand)
    DrawBand(image, columns, at, Shift(base + at, swing), w, h, color);
}

bool WaveOut(CD3DDevice* device, CD3DImage* oldImage, int progress, bool columns) {
  if (device == nullptr || oldImage == nullptr) return false;
  if (progress <= 0) return DrawWhole(oldImage);
  if (progress >= 1023) return true;
  DrawWave(oldImage, columns, progress, progress >> 2, WhiteWithAlpha(255 - (progress >> 2)));
  return true;
}

// The leaving wave run backwards in time with the entering screen.
bool WaveIn(CD3DDevice* device, CD3DImage* newImage, int progress, bool columns) {
  if (device == nullptr || newImage == nullptr) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return DrawWhole(newImage);
  int remaining = 1024 - progress;
  DrawWave(newImage, columns, remaining, remaining >> 2, WhiteWithAlpha(progress >> 2));
  return true;
}

bool WaveCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int progress, bool columns) {
  if (device == nullptr || oldImage == nullptr || newImage == nullptr) return false;
  if (progress <= 0) return DrawWhole(oldImage);
  if (progress >= 1023) return DrawWhole(newImage);
  // The bands leave the edges uncovered, which show black.
  device->ClearTarget(0xFF000000u);
  int swing = progress < 512 ? progress >> 1 : (1024 - progress) >> 1;
  D3DCOLOR newColor = WhiteWithAlpha(progress >> 2);
  auto [w, h] = newImage->GetSize();
  int length = columns ? w : h;
  for (int at = 0; at + kBand - 1 < length; at += kBand) {
    int shift = Shift(progress + 2 * at, swing);
    DrawBand(oldImage, columns, at, shift, w, h, kOpaqueWhite);
    DrawBand(newImage, columns, at, shift, w, h, newColor);
  }
  return true;
}

}  // namespace

bool Trans_Wave1::DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) {
  return WaveOut(device, oldImage, progress, false);
}
bool Trans_Wave2::DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) {
  return WaveIn(device, newImage, progress, false);
}
bool Trans_Wave3::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
  return WaveCross(device, oldImage, newImage, progress, false);
}
bool Trans_Wave4::DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) {
  return WaveOut(device, oldImage, progress, true);
}
bool Trans_Wave5::DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) {
  return WaveIn(device, newImage, progress, true);
}
bool Trans_Wave6::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
  return WaveCross(device, oldImage, newImage, progress, true);
}
