/*
 * Keeps rendered pictures in a list ordered by last use, with a hash map from key to list node for
 * the lookup. A caller builds a key with MakeKey, tries Find, and on a miss renders the picture
 * and hands it to Store. List, map and byte total change together under one lock, and the total
 * equals the sum of the held pictures' bytes.
 */
#include "engine/effects/GlyphPictureCache.h"

#include <cstring>
#include <utility>

#include "engine/effects/Font.h"
#include "platform/gdi/GdiText.h"

namespace {

// Eight bytes for every number, whatever its type, so the fields that follow cannot shift into one
// another. The bytes are in the machine's own order, which suits a key used only in memory.
void Append(std::string& key, int64_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  key.append(bytes, sizeof bytes);
}

// Length first, so that no text runs into the next field.
void Append(std::string& key, const std::string& text) {
  Append(key, static_cast<int64_t>(text.size()));
  key += text;
}

}  // namespace

CGlyphPictureCache& CGlyphPictureCache::Get() {
  static CGlyphPictureCache cache;
  return cache;
}

bool CGlyphPictureCache::IsCacheable(const std::string& text) { return !text.empty() && text.size() <= kMaxTextBytes; }

std::string CGlyphPictureCache::MakeKey(const std::string& text, int style, int bpp, bool useDIB, const CFont& font,
                                        const GlyphShadow& shadow) {
  std::string key;
  key.reserve(160);
  Append(key, text);
  Append(key, style);
  Append(key, bpp);
  Append(key, useDIB ? 1 : 0);
  Append(key, font.GetFaceName());
  int height = 0, width = 0;
  font.GetSize(&height, &width);
  Append(key, height);
  Append(key, width);
  Append(key, font.GetWeight());
  Append(key, font.GetEscapement());
  Append(key, font.GetQuality());
  // One bit for each switch: italic and transparent together give 1 + 8 = 9.
  Append(key, (font.GetItalic() ? 1 : 0) | (font.GetUnderline() ? 2 : 0) | (font.GetStrikeOut() ? 4 : 0) |
                  (font.IsTransparent() ? 8 : 0));
  Append(key, font.GetLineGap());
  Append(key, font.GetColor());
  Append(key, font.GetBackColor());
  // The plain styles never read the shadow: leaving it out lets them share one picture.
  if (style > 2) {
    Append(key, shadow.colour);
    Append(key, shadow.x);
    Append(key, shadow.y);
    Append(key, shadow.alpha);
  }
  // Read for each key, because the system setting can change while pictures are held.
  BOOL smoothing = FALSE;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
  Append(key, smoothing);
  return key;
}

std::shared_ptr<const GlyphPicture> CGlyphPictureCache::Find(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_Lock);
  auto found = m_Index.find(key);
  if (found == m_Index.end()) {
    ++m_Misses;
    return nullptr;
  }
  ++m_Hits;
  // Splicing moves the node without copying it, so the iterator in the index stays valid.
  m_Order.splice(m_Order.begin(), m_Order, found->second);
  // The caller shares ownership, so the picture outlives its removal from the cache.
  return found->second->picture;
}

void CGlyphPictureCache::Store(const std::string& key, std::shared_ptr<const GlyphPicture> picture) {
  if (picture == nullptr) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  if (auto found = m_Index.find(key); found != m_Index.end()) {
    // The old picture's bytes are subtracted before its node goes, otherwise the total would count
    // it for good.
    m_Bytes -= found->second->picture->Bytes();
    m_Order.erase(found->second);
    m_Index.erase(found);
  }
  // Tested after the removal above, so an oversized replacement still drops the old picture.
  if (picture->Bytes() > m_Budget) return;
  m_Bytes += picture->Bytes();
  m_Order.push_front(Entry{key, std::move(picture)});
  m_Index.emplace(key, m_Order.begin());
  _Trim();
}

// The caller must hold the lock; the mutex is not recursive, so taking it here again would
// deadlock.
void CGlyphPictureCache::_Trim() {
  while (m_Bytes > m_Budget && !m_Order.empty()) {
    m_Bytes -= m_Order.back().picture->Bytes();
    // The index entry goes first, since its key is read from the node that pop_back destroys.
    m_Index.erase(m_Order.back().key);
    m_Order.pop_back();
  }
}

void CGlyphPictureCache::SetBudget(size_t bytes) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Budget = bytes;
  _Trim();
}

size_t CGlyphPictureCache::GetBudget() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Budget;
}

size_t CGlyphPictureCache::GetBytes() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Bytes;
}

size_t CGlyphPictureCache::GetCount() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Order.size();
}

uint64_t CGlyphPictureCache::GetHits() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Hits;
}

uint64_t CGlyphPictureCache::GetMisses() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Misses;
}

// The counters start again as well, but the budget stays as set.
void CGlyphPictureCache::Clear() {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Order.clear();
  m_Index.clear();
  m_Bytes = 0;
  m_Hits = 0;
  m_Misses = 0;
}
