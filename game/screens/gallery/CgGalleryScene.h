// The picture gallery: the story pictures the player has seen, by category (cfg\cgview1.txt to
// cfg\cgview6.txt) in cells of one or more picture rows. A cell with a seen row shows the first
// seen row's thumbnail with its layers and the counts "seen / total", and opens the viewer on
// its rows.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Image.h"
#include "game/screens/gallery/GalleryGridScene.h"

class CConfigData;

// One picture of a cell: its number in the settings' picture-seen flags, its file and the
// layer files drawn over it (MakePath forms without a folder).
struct CCgPictureRow {
  bool seen = false;
  int number = 0;
  std::string picture;
  std::vector<std::string> layers;
};

struct CCgGalleryEntry {
  static constexpr int kThumbnailImages = 10;
  // The rows a cell keeps: its counts show two digits.
  static constexpr int kMaxRows = 99;

  bool anySeen = false;
  // The first seen row's picture, then its first nine layers, all from obj\small_app; none
  // for a cell never seen. A file that failed to open leaves its image uncreated: it draws
  // nothing. Made only as they are opened: most cells of a long list are never seen.
  std::vector<std::unique_ptr<CImage>> thumbnails;
  // The first seen row (-1: none), whose pictures the thumbnails are, and whether they were read.
  int thumbnailRow = -1;
  bool thumbnailsTried = false;
  std::string hoverPath;
  std::vector<CCgPictureRow> rows;
  int seenCount = 0;
  int totalCount = 0;
};

// The cells of a category's file with the seen flags of the settings; a missing file gives
// none. At most the cells the three pages show, each with at most kMaxRows rows: what is cut is
// said in one line. loadThumbnails false leaves the pictures unread (the scene reads a cell's
// as it first draws it, LoadCgThumbnails).
std::vector<std::unique_ptr<CCgGalleryEntry>> LoadCgCategory(const std::string& path, const CConfigData& config,
                                                             bool loadThumbnails = true);
// The entry's thumbnails, read once.
void LoadCgThumbnails(CCgGalleryEntry& entry);
// "cfg\cgview1.txt" for category 0 to "cfg\cgview6.txt" for 5.
std::string CgCategoryPath(int category);
// The thumbnail file of a picture or layer file.
std::string CgThumbnailPath(const std::string& file);

// The rows of the cell the gallery opened, which the viewer shows.
std::vector<CCgPictureRow>& SharedViewerRows();

class CCgGalleryScene : public CGalleryGridScene {
 public:
  ~CCgGalleryScene() override;

  void Start() override;

  int EntryCount() const override { return static_cast<int>(m_Entries.size()); }
  const CCgGalleryEntry& GetEntry(int entry) const { return *m_Entries[static_cast<size_t>(entry)]; }

 protected:
  void _LoadCategory(int category) override;
  bool _IsEntryOpenable(int entry) const override { return GetEntry(entry).anySeen; }
  std::string _HoverPath(int entry) const override { return GetEntry(entry).hoverPath; }
  void _OpenEntry(int entry) override;
  void _DrawEntry(int entry, int cell, D3DCOLOR color) override;

 private:
  CImage m_CountSheet;
  CCellImage m_Counts;
  std::vector<std::unique_ptr<CCgGalleryEntry>> m_Entries;
};
