/*
 * Reads a category's text file into gallery cells and draws them on the shared grid.
 * LoadCgCategory gathers the records between "#p" and "##" into one entry and marks each row seen
 * or unseen from the config's flags. The scene replaces its whole list when the grid asks for a
 * category, and a seen cell gets its thumbnails at its first draw. Opening a cell copies its rows
 * into the shared list before the viewer is pushed, because the viewer reads them from there.
 */
#include "game/screens/gallery/CgGalleryScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"

namespace {

constexpr int kCgFields = 15;
// Written out per column because the steps are uneven: 102 to 222 is 120 pixels, 222 to 343 is
// 121.
constexpr int kCountX[6] = {102, 222, 343, 463, 582, 703};
constexpr int kCountY[4] = {91, 212, 331, 452};
constexpr int kSeparatorCell = 10;

}  // namespace

std::string CgCategoryPath(int category) {
  char path[32];
  std::snprintf(path, sizeof path, "cfg\\cgview%d.txt", category + 1);
  return path;
}

std::string CgThumbnailPath(const std::string& file) { return MakePath(file, "obj\\small_app", "bmp"); }

// A function-local static, so the rows outlive the gallery scene; each opened cell overwrites
// those of the one before.
std::vector<CCgPictureRow>& SharedViewerRows() {
  static std::vector<CCgPictureRow> s_rows;
  return s_rows;
}

void LoadCgThumbnails(CCgGalleryEntry& entry) {
  if (entry.thumbnailsTried) return;
  // Set before any loading, so a cell with no seen row or with unreadable files is not tried again
  // on every draw.
  entry.thumbnailsTried = true;
  if (entry.thumbnailRow < 0) return;
  const CCgPictureRow* thumbnail = &entry.rows[static_cast<size_t>(entry.thumbnailRow)];
  // One of the ten images is the picture itself, which leaves nine for layers: a row with 12
  // layers gives 9 here, and the loop up to and including 9 makes 10 images.
  const size_t layers = std::min<size_t>(thumbnail->layers.size(), CCgGalleryEntry::kThumbnailImages - 1);
  entry.thumbnails.reserve(layers + 1);
  for (size_t i = 0; i <= layers; ++i) {
    entry.thumbnails.push_back(std::make_unique<CImage>());
    entry.thumbnails.back()->LoadFile(CgThumbnailPath(i == 0 ? thumbnail->picture : thumbnail->layers[i - 1]), false,
                                      false);
  }
}

std::vector<std::unique_ptr<CCgGalleryEntry>> LoadCgCategory(const std::string& path, const CConfigData& config,
                                                             bool loadThumbnails) {
  std::vector<std::unique_ptr<CCgGalleryEntry>> entries;
  CCsvReader reader;
  if (!reader.LoadFile(path.c_str())) return entries;
  std::string fields[kCgFields];
  std::unique_ptr<CCgGalleryEntry> entry;
  bool rowsCut = false;
  while (reader.ReadFields(kCgFields, fields)) {
    if (fields[0] == "#p") {
      // The pages show so many cells: what follows could never be seen, and is not read.
      if (entries.size() >= static_cast<size_t>(CGalleryGridScene::kMaxCells)) {
        DebugPrintf("LoadCgCategory() セルが多すぎるため%d個目以降を読みません <%s>", CGalleryGridScene::kMaxCells + 1, path.c_str());
        break;
      }
      // A cell still open when another "#p" comes is dropped here, since just "##" puts an entry
      // in the list; the same holds for one left open at the end of the file.
      entry = std::make_unique<CCgGalleryEntry>();
      entry->hoverPath = MakePath(fields[1], "obj", "bmp");
      rowsCut = false;
      continue;
    }
    if (entry == nullptr) continue;  // outside a cell
    if (fields[0] == "##") {
      entry->anySeen = entry->seenCount > 0;
      if (loadThumbnails) LoadCgThumbnails(*entry);
      // The move leaves entry null, so records after "##" are skipped until the next "#p".
      entries.push_back(std::move(entry));
      continue;
    }
    if (entry->rows.size() >= static_cast<size_t>(CCgGalleryEntry::kMaxRows)) {
      if (!rowsCut)
        DebugPrintf("LoadCgCategory() 絵が多すぎるため%d枚目以降を読みません <%s> セル:%d", CCgGalleryEntry::kMaxRows + 1,
                    path.c_str(), static_cast<int>(entries.size()) + 1);
      // Keeps the message to one per cell; the next "#p" clears it.
      rowsCut = true;
      continue;
    }
    CCgPictureRow row;
    row.number = StringToInt(fields[0].c_str());
    // The file indexes the seen flags with its numbers: one outside them reads as unseen.
    if (row.number < 0 || row.number >= static_cast<int>(config.m_CgSeen.size())) {
      DebugPrintf("LoadCgCategory() 例外処理 <%s> CG番号:%d", path.c_str(), row.number);
      row.seen = false;
    } else {
      row.seen = config.m_CgSeen[static_cast<size_t>(row.number)] != 0;
    }
    row.picture = MakePath(fields[1], "", "bmp");
    // Layers stop at the first empty field, so a gap hides whatever follows it; fields 2 to 14
    // allow at most 13.
    for (int i = 2; i < kCgFields && !fields[i].empty(); ++i) row.layers.push_back(MakePath(fields[i], "", "bmp"));
    ++entry->totalCount;
    if (row.seen) ++entry->seenCount;
    // Taken before the push, when the size equals the index this row is about to get.
    if (row.seen && entry->thumbnailRow < 0) entry->thumbnailRow = static_cast<int>(entry->rows.size());
    entry->rows.push_back(std::move(row));
  }
  return entries;
}

CCgGalleryScene::~CCgGalleryScene() = default;

void CCgGalleryScene::Start() {
  m_CountSheet.LoadFile("obj\\c000_020.bmp", false, false);
  m_Counts.Init(&m_CountSheet, 11, 1);
  _StartGrid("obj\\c000_016.bmp", CSystemTabBar::kCgTab);
}

void CCgGalleryScene::_LoadCategory(int category) {
  // Frees the old category's images before the new file is read.
  m_Entries.clear();
  // The pictures are read as their cells are first drawn.
  m_Entries = LoadCgCategory(CgCategoryPath(category), *m_Game->GetConfig(), false);
}

void CCgGalleryScene::_OpenEntry(int entry) {
  SharedViewerRows() = GetEntry(entry).rows;
  m_Game->PushScene(OuterSceneType::kCgView, kFade15);
}

void CCgGalleryScene::_DrawEntry(int entry, int cell, D3DCOLOR color) {
  CCgGalleryEntry& e = *m_Entries[static_cast<size_t>(entry)];
  if (!e.anySeen) return;
  LoadCgThumbnails(e);
  const POINT at = CellPosition(cell);
  for (const std::unique_ptr<CImage>& image : e.thumbnails)
    if (image->IsCreated()) image->Draw(at.x + 8, at.y + 30, color);
  const int x = kCountX[cell % 6], y = kCountY[cell / 6];
  // Two digits are the most there is room for. The tens digit is left out below 10: 7 seen of 12
  // draws 7, the separator, then 1 and 2.
  const int seen = std::min(e.seenCount, 99), total = std::min(e.totalCount, 99);
  if (seen > 9) m_Counts.DrawCell(seen / 10, 0, x, y, color);
  m_Counts.DrawCell(seen % 10, 0, x + 10, y + 3, color);
  m_Counts.DrawCell(kSeparatorCell, 0, x + 19, y + 2, color);
  if (total > 9) m_Counts.DrawCell(total / 10, 0, x + 29, y + 2, color);
  m_Counts.DrawCell(total % 10, 0, x + 38, y + 5, color);
}
