// The parts of a picture changed since it was last shown, kept as at most four disjoint
// rectangles so that a screen copies only those. Rectangles that touch are merged; a fifth one
// collapses the list into one (the whole bounds, when bounds are in force); rectangles that
// together cover the bounds make the list "full", which ignores further changes until Clear.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class IDirtyRectList {
 public:
  // Empties the list and puts in force bounds given to SetBounds since the last Clear.
  virtual void Clear() = 0;
  // Right and bottom exclusive; clipped to the bounds in force, dropped when empty or covered.
  virtual void AddRect(int left, int top, int right, int bottom) = 0;
  virtual void AddRect(RECT rect) = 0;
  virtual void AddRectXYWH(int x, int y, int width, int height) = 0;
  virtual int Count() = 0;
  // index in 0 .. Count() - 1; not checked.
  virtual RECT GetRect(int index) = 0;
  // Takes effect at the next Clear, so rectangles added before it are neither clipped nor
  // counted against the new bounds.
  virtual void SetBounds(int left, int top, int right, int bottom) = 0;
  virtual RECT GetBounds() = 0;
  virtual bool HasBounds() = 0;
  virtual ~IDirtyRectList() = default;
};

class CDirtyRectList : public IDirtyRectList {
 public:
  CDirtyRectList();

  void Clear() override;
  void AddRect(int left, int top, int right, int bottom) override;
  void AddRect(RECT rect) override;
  void AddRectXYWH(int x, int y, int width, int height) override;
  int Count() override { return m_Count; }
  RECT GetRect(int index) override { return m_Entries[index].rect; }
  void SetBounds(int left, int top, int right, int bottom) override;
  RECT GetBounds() override { return m_Bounds; }
  bool HasBounds() override { return m_HasBounds; }

  bool IsFull() const { return m_Full; }

 private:
  static constexpr int kEntries = 5;

  struct Entry {
    RECT rect;
    // Areas are taken in 64 bits: a list without bounds may hold any rectangle.
    int64_t area;
    bool dead;
  };

  void _ApplyBounds();
  void _TestFull();
  void _Collapse();
  void _Merge();
  void _Compact();
  void _BecomeFull();

  Entry m_Entries[kEntries];
  int m_Count;
  bool m_Full;
  bool m_HasBounds;
  RECT m_Bounds;
  int64_t m_BoundsArea;
  bool m_PendingBounds;
  RECT m_Pending;
};
