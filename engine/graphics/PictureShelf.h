// Pictures read from files and kept for whoever asks for the same file next, so that a second
// use reads nothing: the hub keeps its screen's pictures across the two screens a load makes in
// one frame, and a choice popup keeps its layouts' pictures read ahead of the click that opens
// one; and the hub keeps its screen's and popups' pictures while an action has the screen, for the
// screen made again after it. A picture is taken off the shelf while in use and put back after. A graphics device
// reset empties it, since a kept texture may not have survived.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "engine/graphics/Image.h"

class CPictureShelf {
 public:
  CPictureShelf() = default;
  CPictureShelf(const CPictureShelf&) = delete;
  CPictureShelf& operator=(const CPictureShelf&) = delete;

  // The kept picture of the file into `picture`, else the file read into it.
  bool TakeOrLoad(CImage& picture, const std::string& path, bool systemMemory = false);
  // Puts a picture read from the file on the shelf; `picture` is left empty. An empty one is
  // not kept.
  void Keep(const std::string& path, CImage& picture, bool systemMemory = false);
  // Reads the file onto the shelf unless a picture of it is there already.
  void LoadAhead(const std::string& path, bool systemMemory = false);
  void Clear() { m_Kept.clear(); }
  // Every kept picture onto `other`, which keeps its own of a file it holds already.
  void MoveInto(CPictureShelf& other) {
    other.m_Kept.merge(m_Kept);
    m_Kept.clear();
  }

  bool Holds(const std::string& path, bool systemMemory = false) const {
    return m_Kept.count({path, systemMemory}) != 0;
  }

 private:
  std::map<std::pair<std::string, bool>, CImage> m_Kept;
};

// Takes from the shelf when there is one, else reads the file.
bool TakeOrLoadPicture(CPictureShelf* shelf, CImage& picture, const std::string& path);
// Keeps the picture on the shelf when there is one, else releases it.
void ShelvePicture(CPictureShelf* shelf, const std::string& path, CImage& picture);

// A screen's pictures and its popups', kept for the next screen of its kind while another screen
// has its place, or from one visit to the next.
template <size_t Popups>
struct CScreenPictureKeep {
  CPictureShelf screen;
  std::array<CPictureShelf, Popups> popups;

  // After a device reset: a kept texture may not have survived it.
  void Clear() {
    screen.Clear();
    for (CPictureShelf& shelf : popups) shelf.Clear();
  }
};
