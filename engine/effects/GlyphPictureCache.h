// Finished pictures of single characters (and of short texts), colour and alpha planes as a text
// image renders them, kept so that the same character in the same font and style is drawn by
// copying instead of through GDI, sampling and shadow composing again. A text sprite lays a text
// out one character a picture, so a line shown again (after a load, on the next page, the same
// speaker's name) is mostly hits.
//
// Keyed by everything that changes the pixels: the character, the style, the requested depth and
// image kind, the whole font description (face, size, weight, slant, decorations, quality, line
// gap, colours), the shadow settings a composed style reads, and the font-smoothing switch. The
// least recently used pictures go once their bytes pass the budget. Any thread; one lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Color.h"

class CFont;

// One rendered character: rows top-down without padding, the colour plane at the depth's bytes
// a pixel, the alpha plane one byte a pixel.
struct GlyphPicture {
  int width = 0;
  int height = 0;
  int bpp = 0;
  int marginX = 0;
  int marginY = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> alpha;

  size_t Bytes() const { return pixels.size() + alpha.size(); }
};

// What a composed style takes beside the font.
struct GlyphShadow {
  COLORREF colour = 0;
  int x = 0;
  int y = 0;
  int alpha = 0;
};

class CGlyphPictureCache {
 public:
  static constexpr size_t kDefaultBudget = size_t{4} << 20;

  CGlyphPictureCache() = default;
  CGlyphPictureCache(const CGlyphPictureCache&) = delete;
  CGlyphPictureCache& operator=(const CGlyphPictureCache&) = delete;

  // The process-wide cache text images use.
  static CGlyphPictureCache& Get();

  // Characters, and short texts such as a speaker's name, which comes back with every line;
  // longer texts are rarely drawn twice alike and would crowd the characters out.
  static constexpr size_t kMaxTextBytes = 24;
  static bool IsCacheable(const std::string& text);
  static std::string MakeKey(const std::string& text, int style, int bpp, bool useDIB, const CFont& font,
                             const GlyphShadow& shadow);

  // Null when the key is not held; a hit becomes the most recently used.
  std::shared_ptr<const GlyphPicture> Find(const std::string& key);
  // Replaces any picture under the key, then drops the least recently used until the bytes fit
  // the budget; a picture larger than the whole budget is not kept.
  void Store(const std::string& key, std::shared_ptr<const GlyphPicture> picture);

  // 0 keeps nothing.
  void SetBudget(size_t bytes);
  size_t GetBudget() const;
  size_t GetBytes() const;
  size_t GetCount() const;
  uint64_t GetHits() const;
  uint64_t GetMisses() const;
  void Clear();

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const GlyphPicture> picture;
  };
  using Order = std::list<Entry>;  // most recently used first

  void _Trim();

  mutable std::mutex m_Lock;
  Order m_Order;
  std::unordered_map<std::string, Order::iterator> m_Index;
  size_t m_Budget = kDefaultBudget;
  size_t m_Bytes = 0;
  uint64_t m_Hits = 0;
  uint64_t m_Misses = 0;
};
