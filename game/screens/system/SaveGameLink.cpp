#include "game/screens/system/SaveGameLink.h"

#include "engine/graphics/Image.h"
#include "engine/sound/SoundChannels.h"
#include "game/shell/GameMain.h"

namespace {

class CMainScreenLink : public ISaveGameLink {
 public:
  explicit CMainScreenLink(CGameMain* game) : m_Game(game) {}

  void StoreRunningGame() override { m_Game->StoreMainScreenState(); }

  // Where the main game screen pictures nothing, a black picture stands in; a picture it took
  // but could not write is a failed write, as the save's is.
  bool SaveThumbnail(const std::string& path) override {
    const ScreenshotResult result = m_Game->SaveScreenshot(path);
    if (result != ScreenshotResult::kNothingToPicture) return result == ScreenshotResult::kWritten;
    CImage picture;
    if (!picture.Create(kThumbnailWidth, kThumbnailHeight, true)) return false;
    picture.Fill(0xFF000000u);
    return picture.SaveFile(path);
  }

  void StopStorySounds(int fadeMs) override {
    CSoundChannels* channels = m_Game->GetSoundChannels();
    if (channels == nullptr) return;
    for (int group = 0; group < 3; ++group) channels->StopGroup(group, fadeMs);
  }

 private:
  CGameMain* m_Game;
};

}  // namespace

std::unique_ptr<ISaveGameLink> MakeMainScreenLink(CGameMain* game) { return std::make_unique<CMainScreenLink>(game); }
