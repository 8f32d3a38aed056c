// The replay gallery: the story events the player has seen, by category (cfg\playview1.txt to
// cfg\playview6.txt), one cell a row. A seen cell starts its event again in a main game screen
// of its own, over this gallery, which it comes back to when the event chain has ended.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Image.h"
#include "game/screens/gallery/GalleryGridScene.h"

class CConfigData;
class CGameMain;

struct CReplayGalleryEntry {
  bool seen = false;
  int number = 0;
  int eventId = 0;
  CImage thumbnail;
  std::string thumbnailPath;
  bool thumbnailTried = false;
  std::string hoverPath;
};

// The cells of a category's file with the seen flags of the settings; a missing file gives
// none. At most the cells the three pages show: what is cut is said in one line.
// loadThumbnails false leaves the pictures unread (the scene reads a cell's as it first draws
// it, LoadReplayThumbnail).
std::vector<std::unique_ptr<CReplayGalleryEntry>> LoadReplayCategory(const std::string& path,
                                                                     const CConfigData& config,
                                                                     bool loadThumbnails = true);
std::string ReplayCategoryPath(int category);
// The entry's thumbnail, read once.
void LoadReplayThumbnail(CReplayGalleryEntry& entry);

// What starting a replay asks of the running game beyond the game object's flags.
class IReplayGameLink {
 public:
  virtual ~IReplayGameLink() = default;
  // The running game into the game object's current save data.
  virtual void StoreRunningGame() = 0;
  // Music, sound effects and voice stopped with a fade.
  virtual void StopStorySounds(int fadeMs) = 0;
  // The story's picture layers cleared to black with the next transition.
  virtual void ClearStoryPictures() = 0;
};

std::unique_ptr<IReplayGameLink> MakeReplayGameLink(CGameMain* game);

class CReplayGalleryScene : public CGalleryGridScene {
 public:
  ~CReplayGalleryScene() override;

  void Start() override;

  // Starts the entry's event as a replay (no check that it is seen).
  void StartReplay(int entry);
  void SetGameLink(std::unique_ptr<IReplayGameLink> link) { m_Link = std::move(link); }

  int EntryCount() const override { return static_cast<int>(m_Entries.size()); }
  const CReplayGalleryEntry& GetEntry(int entry) const { return *m_Entries[static_cast<size_t>(entry)]; }

 protected:
  void _LoadCategory(int category) override;
  bool _IsEntryOpenable(int entry) const override { return GetEntry(entry).seen; }
  std::string _HoverPath(int entry) const override { return GetEntry(entry).hoverPath; }
  void _OpenEntry(int entry) override { StartReplay(entry); }
  void _DrawEntry(int entry, int cell, D3DCOLOR color) override;

 private:
  std::vector<std::unique_ptr<CReplayGalleryEntry>> m_Entries;
  std::unique_ptr<IReplayGameLink> m_Link;
};
