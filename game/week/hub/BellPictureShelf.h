// Pictures the hub screen read from files, kept by the work hub's container for the next hub
// screen it makes: a load makes the hub screen twice in one frame (the container's start, then
// its load), and the second takes what the first read instead of reading the files again. A
// graphics device reset empties it, since a kept texture may not have survived.
#pragma once

#include <map>
#include <string>

#include "engine/graphics/Image.h"

class CBellPictureShelf {
 public:
  CBellPictureShelf() = default;
  CBellPictureShelf(const CBellPictureShelf&) = delete;
  CBellPictureShelf& operator=(const CBellPictureShelf&) = delete;

  // The kept picture of the file into `picture`, else the file read into it.
  bool TakeOrLoad(CImage& picture, const std::string& path);
  // Puts a picture read from the file on the shelf; `picture` is left empty. An empty one is
  // not kept.
  void Keep(const std::string& path, CImage& picture);
  void Clear() { m_Kept.clear(); }

  bool Holds(const std::string& path) const { return m_Kept.count(path) != 0; }

 private:
  std::map<std::string, CImage> m_Kept;
};

// Takes from the shelf when there is one, else reads the file.
bool TakeOrLoadPicture(CBellPictureShelf* shelf, CImage& picture, const std::string& path);
// Keeps the picture on the shelf when there is one, else releases it.
void ShelvePicture(CBellPictureShelf* shelf, const std::string& path, CImage& picture);
