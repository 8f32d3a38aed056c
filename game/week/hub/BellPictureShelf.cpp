/*
 * Moves pictures in and out of a map keyed by file path by swapping, so a kept picture has one
 * holder at a time.
 */
#include "game/week/hub/BellPictureShelf.h"

bool CBellPictureShelf::TakeOrLoad(CImage& picture, const std::string& path) {
  auto kept = m_Kept.find(path);
  if (kept == m_Kept.end()) return picture.LoadFile(path, false, false);
  picture.Release();
  picture.Swap(kept->second);
  // The entry goes with the picture, so a second request for the same path reads the file.
  m_Kept.erase(kept);
  return true;
}

void CBellPictureShelf::Keep(const std::string& path, CImage& picture) {
  if (!picture.IsCreated()) return;
  CImage& slot = m_Kept[path];
  // A picture already kept under this path is released and replaced.
  slot.Release();
  slot.Swap(picture);
}

bool TakeOrLoadPicture(CBellPictureShelf* shelf, CImage& picture, const std::string& path) {
  return shelf != nullptr ? shelf->TakeOrLoad(picture, path) : picture.LoadFile(path, false, false);
}

void ShelvePicture(CBellPictureShelf* shelf, const std::string& path, CImage& picture) {
  if (shelf != nullptr)
    shelf->Keep(path, picture);
  else
    picture.Release();
}
