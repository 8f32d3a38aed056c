/*
 * Lends and takes back pictures by swapping them, so no pixels are copied and each has one owner.
 * Entries are keyed by path and memory choice together, so one file can be held once for each
 * choice.
 */
#include "engine/graphics/PictureShelf.h"

bool CPictureShelf::TakeOrLoad(CImage& picture, const std::string& path, bool systemMemory) {
  auto kept = m_Kept.find({path, systemMemory});
  if (kept == m_Kept.end()) return picture.LoadFile(path, false, systemMemory);
  picture.Release();
  picture.Swap(kept->second);
  m_Kept.erase(kept);
  return true;
}

void CPictureShelf::Keep(const std::string& path, CImage& picture, bool systemMemory) {
  if (!picture.IsCreated()) return;
  CImage& slot = m_Kept[{path, systemMemory}];
  // Emptied before the swap, so the caller gets an empty picture back even when this key already
  // held one.
  slot.Release();
  slot.Swap(picture);
}

void CPictureShelf::LoadAhead(const std::string& path, bool systemMemory) {
  if (Holds(path, systemMemory)) return;
  CImage picture;
  if (picture.LoadFile(path, false, systemMemory)) Keep(path, picture, systemMemory);
}

bool TakeOrLoadPicture(CPictureShelf* shelf, CImage& picture, const std::string& path) {
  return shelf != nullptr ? shelf->TakeOrLoad(picture, path) : picture.LoadFile(path, false, false);
}

void ShelvePicture(CPictureShelf* shelf, const std::string& path, CImage& picture) {
  if (shelf != nullptr)
    shelf->Keep(path, picture);
  else
    picture.Release();
}
