#include "engine/software/DirtyRectList.h"

#include <algorithm>

namespace {

// Saturated: only sums of areas against the bounds' area are ever compared.
int64_t AreaOf(const RECT& r) {
  int64_t area = 0;
  if (__builtin_mul_overflow(static_cast<int64_t>(r.right) - r.left, static_cast<int64_t>(r.bottom) - r.top, &area))
    return INT64_MAX / 8;
  return area;
}

// Inclusive on every edge: rectangles that share only an edge or a corner merge too.
bool Touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

CDirtyRectList::CDirtyRectList()
    : m_Entries{},
      m_Count(0),
      m_Full(false),
      m_HasBounds(false),
      m_Bounds{0, 0, 0, 0},
      m_BoundsArea(0),
      m_PendingBounds(false),
      m_Pending{0, 0, 0, 0} {}

void CDirtyRectList::Clear() {
  for (Entry& entry : m_Entries) entry.dead = false;
  m_Count = 0;
  m_Full = false;
  _ApplyBounds();
}

void CDirtyRectList::_ApplyBounds() {
  if (!m_PendingBounds) return;
  m_Bounds = m_Pending;
  m_BoundsArea = AreaOf(m_Bounds);
  m_HasBounds = true;
  m_PendingBounds = false;
}

void CDirtyRectList::SetBounds(int left, int top, int right, int bottom) {
  m_Pending = RECT{left, top, right, bottom};
  m_PendingBounds = true;
}

void CDirtyRectList::AddRect(RECT rect) { AddRect(rect.left, rect.top, rect.right, rect.bottom); }

void CDirtyRectList::AddRectXYWH(int x, int y, int width, int height) {
  // In 64 bits and saturated: a far-off rectangle must not wrap into the picture.
  auto end = [](int start, int size) {
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(start) + size, INT32_MIN, INT32_MAX));
  };
  AddRect(x, y, end(x, width), end(y, height));
}

void CDirtyRectList::AddRect(int left, int top, int right, int bottom) {
  if (m_Full) return;
  if (m_HasBounds) {
    left = std::max<int>(left, m_Bounds.left);
    top = std::max<int>(top, m_Bounds.top);
    right = std::min<int>(right, m_Bounds.right);
    bottom = std::min<int>(bottom, m_Bounds.bottom);
  }
  if (right <= left || bottom <= top) return;
  const RECT rect{left, top, right, bottom};
  if (m_Count == 0) {
    m_Entries[0] = Entry{rect, AreaOf(rect), false};
    m_Count = 1;
    _TestFull();
    return;
  }
  for (int i = 0; i < m_Count; ++i) {
    const RECT& r = m_Entries[i].rect;
    if (r.left <= left && r.top <= top && r.right >= right && r.bottom >= bottom) return;
  }
  m_Entries[m_Count] = Entry{rect, AreaOf(rect), false};
  ++m_Count;
  // A fifth rectangle collapses the list before any merge could have kept it at four.
  if (m_Count >= kEntries) _Collapse();
  _Merge();
}

void CDirtyRectList::_Merge() {
  if (m_Full) return;
  for (int i = 0; i < m_Count; ++i) {
    if (m_Entries[i].dead) continue;
    for (int j = i + 1; j < m_Count; ++j) {
      if (m_Entries[j].dead) continue;
      Entry& grown = m_Entries[i];
      if (!Touch(grown.rect, m_Entries[j].rect)) continue;
      grown.rect = Union(grown.rect, m_Entries[j].rect);
      grown.area = AreaOf(grown.rect);
      m_Entries[j].dead = true;
      // The grown rectangle may now reach entries already passed, of lower index too.
      for (int k = 0; k < m_Count; ++k) {
        if (k == i || k == j || m_Entries[k].dead) continue;
        if (!Touch(grown.rect, m_Entries[k].rect)) continue;
        grown.rect = Union(grown.rect, m_Entries[k].rect);
        grown.area = AreaOf(grown.rect);
        m_Entries[k].dead = true;
        k = -1;
      }
    }
  }
  _Compact();
  _TestFull();
}

void CDirtyRectList::_Compact() {
  if (m_Full || m_Count == 0) return;
  int live = 0;
  bool anyDead = false;
  for (int i = 0; i < m_Count; ++i) {
    if (m_Entries[i].dead) {
      anyDead = true;
      continue;
    }
    if (live != i) m_Entries[live] = m_Entries[i];
    ++live;
  }
  if (!anyDead) return;
  m_Count = live;
  for (Entry& entry : m_Entries) entry.dead = false;
}

void CDirtyRectList::_TestFull() {
  if (!m_HasBounds) return;
  int64_t sum = 0;
  for (int i = 0; i < m_Count; ++i) sum += m_Entries[i].area;
  if (sum >= m_BoundsArea) _BecomeFull();
}

void CDirtyRectList::_BecomeFull() {
  m_Count = 1;
  m_Entries[0] = Entry{m_Bounds, m_BoundsArea, false};
  m_Full = true;
}

void CDirtyRectList::_Collapse() {
  if (m_HasBounds) {
    _BecomeFull();
    return;
  }
  if (m_Count <= 0 || m_Full) return;
  RECT box = m_Entries[0].rect;
  for (int i = 1; i < m_Count; ++i) box = Union(box, m_Entries[i].rect);
  // Clear may put pending bounds in force; the box is kept as it is, and whoever presents it
  // clips it to the picture.
  Clear();
  m_Entries[0] = Entry{box, AreaOf(box), false};
  m_Count = 1;
}
