// A memory image whose pixels are a top-down DIB section, so GDI can draw into the memory the
// blitters read. Every change between GDI and CPU access is bracketed by GdiFlush.
#pragma once

#include "engine/software/MemorySurface.h"

class CDIBSurface : public CMemorySurface {
 public:
  CDIBSurface() = default;
  ~CDIBSurface() override;

  // False, with the image released, when the section cannot be made (a depth none of 15, 16, 24
  // and 32 among others).
  bool Create(int width, int height, int bpp, bool useDIB) override;
  bool Load(const std::string& fileName, int bpp, bool useDIB) override;
  void Release() override;
  bool IsCreated() override { return m_Bitmap != nullptr; }
  HBITMAP GetBitmap() override { return m_Bitmap; }
  // A fresh memory context with the section selected; any earlier one is given back first.
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;
  void UpdateKind() override;

 private:
  HBITMAP m_Bitmap = nullptr;
  HGDIOBJ m_PreviousObject = nullptr;
  bool m_Locked = false;
  HDC m_DC = nullptr;
};
