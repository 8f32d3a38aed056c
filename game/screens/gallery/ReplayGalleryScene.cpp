/*
 * Turns a category's list file into gallery cells and a chosen cell into a running replay. Each
 * row is joined with its seen flag once, at load; its thumbnail follows only when the cell is
 * first drawn. StartReplay reaches a story in progress through the link alone, which is made at
 * the first start unless one was set before.
 */
#include "game/screens/gallery/ReplayGalleryScene.h"

#include <cstdio>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"

namespace {

constexpr int kReplayFields = 5;
constexpr int kStopFadeMs = 500;

class CMainScreenReplayLink : public IReplayGameLink {
 public:
  // The game object is borrowed, so it must outlive the link.
  explicit CMainScreenReplayLink(CGameMain* game) : m_Game(game) {}
  void StoreRunningGame() override { m_Game->StoreMainScreenState(); }
  void StopStorySounds(int fadeMs) override {
    CSoundChannels* channels = m_Game->GetSoundChannels();
    if (channels == nullptr) return;
    for (int group = 0; group < 3; ++group) channels->StopGroup(group, fadeMs);
  }
  void ClearStoryPictures() override {
    // The talk scene is found through a hook; with no hook installed, or no scene behind it, there
    // is nothing to clear.
    CTalkScene* talk = CTalkScene::Hooks().mainTalkScene != nullptr ? CTalkScene::Hooks().mainTalkScene(m_Game) : nullptr;
    if (talk != nullptr) talk->ClearLayers();
  }

 private:
  CGameMain* m_Game;
};

}  // namespace

std::unique_ptr<IReplayGameLink> MakeReplayGameLink(CGameMain* game) {
  return std::make_unique<CMainScreenReplayLink>(game);
}

std::string ReplayCategoryPath(int category) {
  // Categories count from 0 and files from 1, so category 0 reads cfg\playview1.txt. The longest
  // int still fits: 12 + 11 + 4 characters and the end mark make 28.
  char path[32];
  std::snprintf(path, sizeof path, "cfg\\playview%d.txt", category + 1);
  return path;
}

void LoadReplayThumbnail(CReplayGalleryEntry& entry) {
  if (entry.thumbnailTried) return;
  // Set before the load, so a missing picture is not looked for again at every draw.
  entry.thumbnailTried = true;
  entry.thumbnail.LoadFile(entry.thumbnailPath, false, false);
}

std::vector<std::unique_ptr<CReplayGalleryEntry>> LoadReplayCategory(const std::string& path,
                                                                     const CConfigData& config,
                                                                     bool loadThumbnails) {
  std::vector<std::unique_ptr<CReplayGalleryEntry>> entries;
  CCsvReader reader;
  if (!reader.LoadFile(path.c_str())) return entries;
  std::string fields[kReplayFields];
  while (reader.ReadFields(kReplayFields, fields)) {
    // The pages show so many cells: what follows could never be seen, and is not read.
    if (entries.size() >= static_cast<size_t>(CGalleryGridScene::kMaxCells)) {
      DebugPrintf("LoadReplayCategory() セルが多すぎるため%d個目以降を読みません <%s>", CGalleryGridScene::kMaxCells + 1, path.c_str());
      break;
    }
    auto entry = std::make_unique<CReplayGalleryEntry>();
    entry->number = StringToInt(fields[0].c_str());
    // The file indexes the seen flags with its numbers: one outside them reads as unseen.
    if (entry->number < 0 || entry->number >= static_cast<int>(config.m_ReplaySeen.size())) {
      // The entry is still added, unseen, so the cells after it keep their places.
      DebugPrintf("LoadReplayCategory() 例外処理 <%s> 回想番号:%d", path.c_str(), entry->number);
    } else {
      entry->seen = config.m_ReplaySeen[static_cast<size_t>(entry->number)] != 0;
    }
    entry->thumbnailPath = MakePath(fields[1], "obj\\small_app\\cg", "bmp");
    if (loadThumbnails) LoadReplayThumbnail(*entry);
    entry->hoverPath = MakePath(fields[2], "obj", "bmp");
    entry->eventId = StringToInt(fields[3].c_str());
    entries.push_back(std::move(entry));
  }
  return entries;
}

CReplayGalleryScene::~CReplayGalleryScene() = default;

void CReplayGalleryScene::Start() { _StartGrid("obj\\c000_021.bmp", CSystemTabBar::kReplayTab); }

void CReplayGalleryScene::_LoadCategory(int category) {
  // Frees the old entries before the new list is read; the assignment alone would hold both until
  // the load was done.
  m_Entries.clear();
  // The pictures are read as their cells are first drawn.
  m_Entries = LoadReplayCategory(ReplayCategoryPath(category), *m_Game->GetConfig(), false);
}

void CReplayGalleryScene::StartReplay(int entry) {
  if (m_Link == nullptr) m_Link = MakeReplayGameLink(m_Game);
  const bool running = m_Game->GetMainScreenUsers() > 0;
  // Stored before BeginReplay and before sounds and pictures are cleared, so the save data takes
  // the story as it stood.
  if (running) m_Link->StoreRunningGame();
  m_Game->BeginReplay();
  if (running) {
    m_Link->StopStorySounds(kStopFadeMs);
    m_Link->ClearStoryPictures();
  }
  // Set before the push, so the id is in place when the replay's first scene starts.
  m_Game->m_ReplayEventId = GetEntry(entry).eventId;
  m_Game->PushScene(OuterSceneType::kStartReplay, kFade30);
  _ReleaseHover();
}

void CReplayGalleryScene::_DrawEntry(int entry, int cell, D3DCOLOR color) {
  CReplayGalleryEntry& e = *m_Entries[static_cast<size_t>(entry)];
  // An unseen cell returns before the load, so its picture is never read.
  if (!e.seen) return;
  LoadReplayThumbnail(e);
  if (!e.thumbnail.IsCreated()) return;
  const POINT at = CellPosition(cell);
  e.thumbnail.Draw(at.x + 8, at.y + 30, color);
}
