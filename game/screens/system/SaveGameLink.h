// What the save and load screen asks of the running game beyond the game object's settings and
// current save data: copy it into that save data, picture it for a slot's thumbnail, and quiet
// the story's sounds before a load. The screen goes through this one narrow interface only, so
// the main game screen can grow under it (and tests can make a write fail).
#pragma once

#include <memory>
#include <string>

class CGameMain;

class ISaveGameLink {
 public:
  virtual ~ISaveGameLink() = default;
  // The running game into the game object's current save data.
  virtual void StoreRunningGame() = 0;
  // A 200x150 24-bit BMP of the running game at the path; false when it was not written.
  virtual bool SaveThumbnail(const std::string& path) = 0;
  // Music, sound effects and voice of the story stopped with a fade.
  virtual void StopStorySounds(int fadeMs) = 0;
};

// The link through the game object and its main game screen.
std::unique_ptr<ISaveGameLink> MakeMainScreenLink(CGameMain* game);

constexpr int kThumbnailWidth = 200;
constexpr int kThumbnailHeight = 150;
