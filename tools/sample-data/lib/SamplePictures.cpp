/*
 * Draws the sample pictures from formulas, packs them in memory as uncompressed BMPs or raw alpha
 * planes, and hands the bytes to the writer under a loose path or an archive name. The Make
 * functions ask a callback for the value at each pixel, with y counted from the top, and deal with
 * row order and padding themselves. No state is shared between pictures: a figure and its alpha
 * plane line up only because both evaluate the same coverage formula at the same size.
 */
#include "tools/sample-data/lib/SamplePictures.h"

#include <algorithm>
#include <cmath>

namespace sampledata {
namespace {

// Writes the low bytes of value, lowest first, over characters s must already hold. With 3 bytes a
// 0x00RRGGBB colour lands as blue, green, red, the order BMP pixels and palette entries use.
void Put(std::string& s, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The 54 bytes are a 14-byte file header and a 40-byte info header; fields not set stay zero,
// which means no compression and, at 8 bits, a full 256-colour palette. pixelBytes must include
// row padding. For 320 x 240 at 8 bits the pixels start at 54 + 1024 = 1078 and the file is 77878
// bytes long.
std::string BitmapHeader(int width, int height, int bits, size_t paletteBytes, size_t pixelBytes) {
  std::string header(54, '\0');
  header[0] = 'B';
  header[1] = 'M';
  Put(header, 2, static_cast<uint32_t>(54 + paletteBytes + pixelBytes), 4);
  Put(header, 10, static_cast<uint32_t>(54 + paletteBytes), 4);
  Put(header, 14, 40, 4);
  Put(header, 18, static_cast<uint32_t>(width), 4);
  Put(header, 22, static_cast<uint32_t>(height), 4);
  Put(header, 26, 1, 2);
  Put(header, 28, static_cast<uint32_t>(bits), 2);
  Put(header, 34, static_cast<uint32_t>(pixelBytes), 4);
  return header;
}

// Limits before converting, since casting an out-of-range double to a byte is undefined. The
// fraction is cut off, so 254.9 gives 254.
uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

uint32_t Rgb(double r, double g, double b) {
  return (static_cast<uint32_t>(Clamp(r)) << 16) | (static_cast<uint32_t>(Clamp(g)) << 8) | Clamp(b);
}

// A sky-to-ground gradient with a sun, a band of hills and a framed rectangle: enough edges and
// colours to see tiling seams and scaling at a glance.
uint32_t Landscape(int x, int y, int width, int height, double hue) {
  // The tests run front to back: the frame covers the sun, the sun covers the sky, and the ground
  // is what remains. At 800 x 600 the sun is centred at (600, 132) with radius 48.
  double fy = static_cast<double>(y) / height, fx = static_cast<double>(x) / width;
  double horizon = 0.62 + 0.06 * std::sin(fx * 9.0 + hue);
  if (x < 8 || y < 8 || x >= width - 8 || y >= height - 8) return Rgb(40, 30, 20);
  double dx = x - width * 0.75, dy = y - height * 0.22;
  if (dx * dx + dy * dy < (height * 0.08) * (height * 0.08)) return Rgb(255, 230, 120);
  if (fy < horizon) return Rgb(60 + 120 * fy + 40 * hue, 110 + 100 * fy, 230 - 60 * fy);
  return Rgb(50 + 60 * fx, 140 - 70 * (fy - horizon), 60 + 30 * hue);
}

// A round figure on a transparent field: the colour picture and its alpha plane share it.
double FigureCoverage(int x, int y, int width, int height) {
  // Both shapes are measured as pixels inside their edge, so adding 0.5 and clamping gives a soft
  // edge about one pixel wide. At 300 x 500 the head has centre (150, 125) and radius 90, and the
  // body starts below y = 197, still within the head, so no gap opens between them. The -1 above
  // that line leaves the head alone to decide.
  double cx = width / 2.0, head = height * 0.25, r = width * 0.3;
  double dx = x + 0.5 - cx, dy = y + 0.5 - head;
  double inHead = r - std::sqrt(dx * dx + dy * dy);
  double bodyHalf = width * 0.4 * (static_cast<double>(y) / height);
  double inBody = y > head + r * 0.8 ? bodyHalf - std::fabs(x + 0.5 - cx) : -1;
  return std::clamp(std::max(inHead, inBody) + 0.5, 0.0, 1.0);
}

}  // namespace

std::string MakeBmp24(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 1 needs 3 bytes and takes 4, while a
  // width of 300 needs exactly 900.
  size_t pitch = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  std::string pixels(pitch * static_cast<size_t>(height), '\0');
  for (int y = 0; y < height; ++y) {
    size_t row = static_cast<size_t>(height - 1 - y) * pitch;  // rows bottom-up
    for (int x = 0; x < width; ++x) Put(pixels, row + static_cast<size_t>(x) * 3, colour(x, y), 3);
  }
  return BitmapHeader(width, height, 24, 0, pixels.size()) + pixels;
}

std::string MakeBmp8(int width, int height, const std::function<uint32_t(int)>& palette,
                     const std::function<uint8_t(int, int)>& index) {
  std::string entries(1024, '\0');
  // Each entry takes 4 bytes; the fourth is reserved and stays zero.
  for (int i = 0; i < 256; ++i) Put(entries, static_cast<size_t>(i) * 4, palette(i), 3);
  size_t pitch = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
  std::string pixels(pitch * static_cast<size_t>(height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(height - 1 - y) * pitch + static_cast<size_t>(x)] = static_cast<char>(index(x, y));
  return BitmapHeader(width, height, 8, entries.size(), pixels.size()) + entries + pixels;
}

std::string MakeAlphaPlane(int width, int height, const std::function<uint8_t(int, int)>& alpha) {
  // Unlike the BMP rows, these are neither padded nor flipped, and no size is stored with them.
  std::string plane(static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) plane[static_cast<size_t>(y) * width + x] = static_cast<char>(alpha(x, y));
  return plane;
}

void AddPictureSamples(SampleDataWriter& writer) {
  // Full-screen backgrounds, loose and inside bg.pak.
  for (int i = 0; i < 3; ++i) {
    std::string bytes = MakeBmp24(800, 600, [i](int x, int y) { return Landscape(x, y, 800, 600, i * 0.7); });
    std::string name = "sample_bg0" + std::to_string(i + 1) + ".bmp";
    if (i == 0)
      writer.AddPlain("bg\\" + name, bytes);
    else
      writer.AddToDirectoryPak("bg", name, bytes);
  }

  // A figure with its alpha plane, loose and archived; its colour is pure green outside the
  // figure, so the colour key can stand in for the plane.
  auto figure = [](int w, int h) {
    return MakeBmp24(w, h, [w, h](int x, int y) {
      // Partly covered edge pixels keep the figure's own colour instead of a blend with green, so
      // the plane's soft edge shows no green fringe.
      if (FigureCoverage(x, y, w, h) <= 0.0) return 0x00FF00u;
      // Blue stays at 160, so no pixel of the figure can match the green key.
      return Rgb(200 - y * 100.0 / h, 120 + x * 80.0 / w, 160);
    });
  };
  auto figureAlpha = [](int w, int h) {
    return MakeAlphaPlane(w, h, [w, h](int x, int y) { return Clamp(FigureCoverage(x, y, w, h) * 255.0); });
  };
  writer.AddPlain("obj\\sample_chara.bmp", figure(300, 500));
  writer.AddPlain("obj\\sample_chara.alp", figureAlpha(300, 500));
  writer.AddToDirectoryPak("obj", "sample_chara2.bmp", figure(240, 400));
  writer.AddToDirectoryPak("obj", "sample_chara2.alp", figureAlpha(240, 400));

  // The title with a soft-edged alpha plane.
  writer.AddPlain("sys\\title.bmp", MakeBmp24(800, 600, [](int x, int y) { return Landscape(x, y, 800, 600, 2.1); }));
  // The alpha falls from 255 at the centre to 75 at the top left corner, so the title never
  // becomes fully transparent.
  writer.AddPlain("sys\\title.alp", MakeAlphaPlane(800, 600, [](int x, int y) {
                    return Clamp(255.0 - std::fabs(x - 400.0) * 0.3 - std::fabs(y - 300.0) * 0.2);
                  }));

  // An 8-bit palettised picture: a palette ramp in stripes.
  writer.AddPlain("obj\\sample_palette.bmp",
                  MakeBmp8(
                      320, 240, [](int i) { return Rgb(i, 255 - i, (i * 3) & 255); },
                      [](int x, int y) { return static_cast<uint8_t>((x / 4 + y / 8) & 255); }));

  // Odd sizes: tiles that do not fill their textures, a single pixel, a picture wider than any
  // texture, and one with a plane inside an archive.
  writer.AddPlain("obj\\sample_300x200.bmp", MakeBmp24(300, 200, [](int x, int y) {
                    // Dividing by 299 and 199 makes the ramps reach exactly 255 in the last column
                    // and row. The mask wraps the pattern, as x ^ y can pass 255: at x = 299, y =
                    // 0 it gives 43.
                    return Rgb(x * 255.0 / 299, y * 255.0 / 199, (x ^ y) & 255);
                  }));
  writer.AddPlain("obj\\sample_1x1.bmp", MakeBmp24(1, 1, [](int, int) { return 0x00C08040u; }));
  writer.AddPlain("obj\\sample_wide.bmp", MakeBmp24(2000, 64, [](int x, int y) {
                    return Rgb(x * 255.0 / 1999, 128 + ((x / 50 + y / 16) & 1) * 100, 255 - x * 255.0 / 1999);
                  }));
  writer.AddToDirectoryPak("obj", "sample_300x200a.bmp", MakeBmp24(300, 200, [](int x, int y) {
                             return Rgb(255 - x * 255.0 / 299, 90, y * 255.0 / 199);
                           }));
  writer.AddToDirectoryPak("obj", "sample_300x200a.alp",
                           MakeAlphaPlane(300, 200, [](int x, int) { return static_cast<uint8_t>(x * 255 / 299); }));
}

}  // namespace sampledata
