// The background lists the talk scene reads: which pictures show the inside or the outside of
// the house (cfg\house_in.txt, cfg\house_out.txt) and which overlay pictures sit at a fixed place
// (cfg\super_sc.txt). Each is read on first use and kept; a missing file is an empty list.
#pragma once

#include <string>
#include <vector>

// 2 for a picture of the indoor list (asked first), 1 for the outdoor list, 0 otherwise. Names
// compare as bg\ or cg\ paths, so "bg01", "BG\bg01.bmp" and "bg\bg01.bmp" are one picture.
int ClassifyBackgroundPlace(const std::string& name);

class CSuperimposeTable {
 public:
  static constexpr int kMissing = -9999;
  struct Row {
    std::string path;  // the sc\ path the file's name makes
    int x = 0;
    int y = 0;
  };

  // The first row whose path equals this one byte for byte; (-9999, -9999) without one.
  static void Find(const std::string& path, int* x, int* y);
  static bool Contains(const std::string& path);
};

// Read every list again at its next use (tests change the game's folder between cases).
void ReloadBackgroundTables();
