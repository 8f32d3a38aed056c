/*
 * Gathers the screen families into one scene table and gives the letter test an adapter that
 * forwards to the main game screen's talk scene. The adapter keeps just the game pointer and looks
 * the talk scene up again on each call, so a null result is dealt with call by call.
 */
#include "game/screens/OuterScreens.h"

#include <memory>
#include <string>

#include "game/scenario/talk/TalkScene.h"
#include "game/screens/options/OptionsScreens.h"
#include "game/screens/developer/DeveloperScreens.h"
#include "game/screens/developer/LetterTestScene.h"
#include "game/screens/gallery/GalleryScreens.h"
#include "game/screens/system/SystemScreens.h"
#include "game/screens/title/TitleScreens.h"
#include "game/shell/OuterSceneTable.h"
#include "game/week/main/WeekMainScreen.h"

namespace {

// The letter test plays its rows in the persistent main game screen's talk scene.
class CTalkSceneLetterStage : public ILetterScriptStage {
 public:
  explicit CTalkSceneLetterStage(CGameMain* game) : m_Game(game) {}
  bool OpenScript(const std::string& path) override {
    CTalkScene* talk = PersistentTalkScene(m_Game);
    return talk != nullptr && talk->OpenScript(path);
  }
  void Update() override {
    if (CTalkScene* talk = PersistentTalkScene(m_Game)) talk->UpdateFrame();
  }
  // With no talk scene the script counts as ended, so the letter test goes on to its next row
  // instead of waiting for ever.
  bool IsScriptEnded() override {
    CTalkScene* talk = PersistentTalkScene(m_Game);
    return talk == nullptr || talk->IsScriptEnded();
  }
  void Draw() override {
    if (CTalkScene* talk = PersistentTalkScene(m_Game)) talk->Draw();
  }
  void Restore() override {
    if (CTalkScene* talk = PersistentTalkScene(m_Game)) talk->Restore();
  }

 private:
  CGameMain* m_Game;
};

}  // namespace

void RegisterOuterScreens() {
  // One line per family.
  COuterSceneTable::Add(TitleScreenRows());
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(OptionsScreenRows());
  COuterSceneTable::Add(GalleryScreenRows());
  COuterSceneTable::Add(DeveloperScreenRows());
  // The lambda captures nothing, which lets it convert to the plain function pointer
  // LetterStageMaker.
  CLetterTestScene::SetScriptPlayerMaker(
      [](CGameMain* game) -> std::unique_ptr<ILetterScriptStage> { return std::make_unique<CTalkSceneLetterStage>(game); });
}
