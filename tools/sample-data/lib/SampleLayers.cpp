/*
 * Draws the layer pictures from formulas and hands their finished bytes to the writer. Each
 * drawing is a function from a pixel to a colour; words are laid over it by wrapping it in another
 * such function, and MakeBmp24 turns the result into a file. Backgrounds and characters share one
 * helper that also writes the reduced copy, while the strip makes its own. AddLayerSamples runs
 * the groups in turn, and the key-frame texts are handed out separately, without the writer.
 */
#include "tools/sample-data/lib/SampleLayers.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace sampledata {

// The header's extern declarations give these constants external linkage, which const objects at
// namespace scope otherwise lack. AddBackgrounds pairs entry i with row i of its sky and place
// tables, so another path needs a row in both and a higher loop bound.
const char* const kSampleBackgrounds[3] = {"bg\\bg01.bmp", "bg\\bg02.bmp", "bg\\bg03.bmp"};
// AddCharacters pairs entry i with tint i and swaps the last three characters of the path for alp,
// so each path must end in a three-letter extension.
const char* const kSampleCharacters[4] = {"chr\\ch01_01.bmp", "chr\\ch01_02.bmp", "chr\\ch02_01.bmp",
                                           "chr\\ch03_01.bmp"};
const char* const kSampleStrip = "obj\\anm01.bmp";

namespace {

// A picture and its thumbnail: the same drawing sampled every fourth pixel, with the same words
// again so the reduced one reads too.
void WithThumbnail(SampleDataWriter& writer, const std::string& path, const std::string& words, int width, int height,
                   const Colour& plain, int scale) {
  writer.AddPlain(path, MakeBmp24(width, height, WithWords(plain, words, width, height, scale)));
  // An 800x600 picture gives 200x150, whose last column 199 samples x 796, still inside the
  // drawing. Sampling the wordless drawing keeps scraps of the large words out of the small one.
  const int w = width / 4, h = height / 4;
  writer.AddPlain("obj\\small\\" + path,
                  MakeBmp24(w, h, WithWords([=](int x, int y) { return plain(x * 4, y * 4); }, words, w, h, 1)));
}

// How much of a pixel the figure covers, from 0 to 1: a round head joined to a body that widens
// downwards. Both shapes are measured as the distance inside their edge, negative outside. At
// 300x500 the head is centred at (150, 110) with radius 84.
double CharacterCoverage(int x, int y, int width, int height) {
  const double cx = width / 2.0, head = height * 0.22, r = width * 0.28;
  const double dx = x + 0.5 - cx, dy = y + 0.5 - head;
  const double inHead = r - std::sqrt(dx * dx + dy * dy);
  const double half = width * (0.18 + 0.25 * static_cast<double>(y) / height);
  // The body starts 0.7 of a radius below the head's centre, so the two overlap without a gap: at
  // 300x500 from row 169, while the head reaches down to 194. Above that, -1 ends up as coverage
  // 0.
  const double inBody = y > head + r * 0.7 ? half - std::fabs(x + 0.5 - cx) : -1.0;
  // The larger distance joins the shapes. Adding 0.5 before clamping softens the edge over one
  // pixel: a pixel centre exactly on the edge gets 0.5, which the plane stores as 128.
  return std::clamp(std::max(inHead, inBody) + 0.5, 0.0, 1.0);
}

void AddCharacters(SampleDataWriter& writer) {
  const uint32_t tints[4] = {0xD08080, 0xC070A0, 0x80A0D0, 0x90C080};
  for (int i = 0; i < 4; ++i) {
    const std::string path = kSampleCharacters[i];
    const int w = 300, h = 500;
    const uint32_t tint = tints[i];
    // The colour fills the whole rectangle; the figure's outline exists only in the alpha plane
    // written below.
    Colour body = [=](int, int y) { return Mix(tint, 0x302030, static_cast<double>(y) / h * 0.6); };
    WithThumbnail(writer, path, path, w, h, body, 2);  // the command samples' own, named by file
    std::string plane = path.substr(0, path.size() - 3) + "alp";
    writer.AddPlain(plane, MakeAlphaPlane(w, h, [=](int x, int y) {
                      return static_cast<uint8_t>(std::lround(CharacterCoverage(x, y, w, h) * 255.0));
                    }));
  }
}

void AddBackgrounds(SampleDataWriter& writer) {
  const uint32_t skies[3][2] = {{0x6090D0, 0xD0E0F0}, {0xD08050, 0x503040}, {0x101830, 0x304060}};
  // The house the story starts in, outside and inside, and the town at night.
  const char* const places[3] = {"家の庭", "家の中", "夜の町"};
  for (int i = 0; i < 3; ++i) {
    const uint32_t top = skies[i][0], bottom = skies[i][1];
    WithThumbnail(writer, kSampleBackgrounds[i], places[i], 800, 600, [=](int x, int y) {
      // The frame is 4 pixels thick so that the thumbnail, reading every fourth pixel, still gets
      // one pixel of it on each side (x 0 and x 796).
      if (x < 4 || y < 4 || x >= 796 || y >= 596) return 0xE0E0E0u;
      // The horizon waves within 20 pixels of y 420, and i shifts the wave so that each background
      // has its own.
      const bool floor = y > 420 + static_cast<int>(20 * std::sin(x * 0.01 + i));
      return floor ? Mix(0x405030, 0x203018, (y - 420) / 180.0) : Mix(top, bottom, y / 420.0);
    }, 5);
  }
}

void AddStrip(SampleDataWriter& writer) {
  // Four frames of a ball bouncing; pure green around it is transparent.
  const uint32_t colours[4] = {0xE04040, 0xE0A040, 0x40C0E0, 0xA040E0};
  Colour strip = [=](int x, int y) {
    const int frame = x / 100, fx = x % 100;
    // The ball's centre drops 15 pixels a frame, from y 30 to 75. With radius 28 the last ball
    // would reach y 103, so the strip's lower edge cuts it off.
    const double cy = 30 + 15 * frame, dx = fx - 50.0, dy = y - cy;
    if (dx * dx + dy * dy > 28.0 * 28.0) return 0x00FF00u;
    return colours[frame];
  };
  writer.AddPlain(kSampleStrip, MakeBmp24(400, 100, [=](int x, int y) {
                    const int frame = x / 100;
                    // Maps frame-local x back to the strip, so the label can be centred at (50,
                    // 80) in each frame. It holds frame by reference, which works because the
                    // labelled colour is called at once.
                    auto one = [&](int fx, int fy) { return strip(frame * 100 + fx, fy); };
                    return WithLabel(one, 100, std::to_string(frame), 50, 80, 2)(x % 100, y);
                  }));
  writer.AddPlain("obj\\small\\" + std::string(kSampleStrip),
                  MakeBmp24(100, 25, [=](int x, int y) { return strip(x * 4, y * 4); }));
}

void AddNoise(SampleDataWriter& writer) {
  // Grey speckles from a fixed sequence; the window the layer shows is a quarter of it.
  writer.AddPlain("sys\\noise2_small.bmp", MakeBmp24(800, 600, WithLabel(
                                                                  [](int x, int y) {
                                                                    // Unsigned arithmetic wraps on overflow, so the same
                                                                    // pixel yields the same grey on each run.
                                                                    uint32_t h = static_cast<uint32_t>(x) * 374761393u +
                                                                                 static_cast<uint32_t>(y) * 668265263u;
                                                                    h = (h ^ (h >> 13)) * 1274126177u;
                                                                    // Six of the hash's top bits give 0 to 63, so the
                                                                    // grey stays between 90 and 153.
                                                                    const uint32_t v = 90 + ((h >> 24) & 0x3F);
                                                                    return v << 16 | v << 8 | v;
                                                                  },
                                                                  800, "sys\\noise2_small.bmp", 200, 150, 3)));
}

// The backdrop of the home: the house's garden at each time of day, with five parts of three
// phases each (what the garden shows as the story goes on) and the extra picture drawn with the
// fifth. Each says what it is, as the other backgrounds do.
void AddTimeOfDayBackdrop(SampleDataWriter& writer) {
  struct Time {
    char letter;
    const char* name;
    uint32_t top, bottom;
  } times[] = {{'m', "朝", 0x80B0F0, 0xE0F0FF}, {'e', "夕方", 0xF09060, 0x604060}, {'n', "夜", 0x101838, 0x283860}};
  struct Part {
    char letter;
    const char* name;
    int cellWidth, cellHeight;
  } parts[] = {{'a', "花壇", 160, 120}, {'b', "畑", 160, 120}, {'c', "風車", 120, 90}, {'d', "雲", 200, 100},
               {'e', "鳥", 160, 100}};
  const uint32_t phases[3] = {0xC04040, 0x40A040, 0x4060C0};
  for (const Time& time : times) {
    const std::string t(1, time.letter);
    const Colour sky = [=](int, int y) { return Mix(time.top, time.bottom, y / 599.0); };
    writer.AddPlain("bg\\bg13" + t + ".bmp",
                    MakeBmp24(800, 600, WithWords(sky, std::string("わが家の") + time.name, 800, 600, 5)));
    for (const Part& part : parts) {
      // The t keeps the fifth part's sheet apart from the extra picture: in the morning they are
      // bg130emt.bmp and bg130em.bmp.
      const std::string path = std::string("bg\\bg130") + part.letter + t + (part.letter == 'e' ? "t" : "") + ".bmp";
      const int w = part.cellWidth, h = part.cellHeight;
      std::vector<Colour> cells;
      for (int phase = 0; phase < 3; ++phase) {
        const Colour cell = [=](int cx, int cy) {
          if (cx < 2 || cy < 2 || cx >= w - 2 || cy >= h - 2) return 0xF0F0F0u;
          return Mix(phases[phase], time.bottom, 0.3);
        };
        cells.push_back(WithWords(cell, part.name + std::string(" ") + std::to_string(phase + 1), w, h, 1));
      }
      // The sheet is exactly three cells wide, so x / w stays within 0 to 2 and picks the phase.
      writer.AddPlain(path,
                      MakeBmp24(3 * w, h, [&](int x, int y) { return cells[static_cast<size_t>(x / w)](x % w, y); }));
    }
    const Colour extra = [=](int, int) { return Mix(0xE0C060, time.bottom, 0.3); };
    writer.AddPlain("bg\\bg130e" + t + ".bmp", MakeBmp24(120, 80, WithWords(extra, "巣箱", 120, 80, 1)));
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<SampleKeyText>& SampleKeyTexts() {
  static const std::vector<SampleKeyText> texts = {
      {"slide_in", "// in from the left, then settle\r\npos_x -300 0 0\r\npos_x 250 0 40 quadratic\r\nbright 0 0 0\r\n"
                   "bright 255 0 30\r\n"},
      {"bob", "relative_pos_y -20 0 15 quadratic\nrelative_pos_y 20 15 -15 quadratic\n"},
      {"zoom", "scale 1.5 center center 0 60\nscale 1.0 center center 60 60\n"},
      {"turn", "rotate 512 center center 0 120\n"},
      {"fade_out", "bright 0 0 45\nrelative_scale_x -0.5 center 0 45\nrelative_scale_y 0.25 center 0 45\n"},
      {"shake", "relative_pos_x 8 0 2\nrelative_pos_x -16 2 4\nrelative_pos_x 8 6 2\n"},
  };
  return texts;
}

void AddLayerSamples(SampleDataWriter& writer) {
  AddBackgrounds(writer);
  AddCharacters(writer);
  AddStrip(writer);
  AddNoise(writer);
  AddTimeOfDayBackdrop(writer);
}

}  // namespace sampledata
