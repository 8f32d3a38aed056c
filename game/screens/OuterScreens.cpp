#include "game/screens/OuterScreens.h"

#include <new>

#include "game/screens/BootScene.h"
#include "game/screens/EndScene.h"
#include "game/screens/LogoScene.h"
#include "game/screens/TitleMenuScene.h"
#include "game/screens/TitleScene.h"
#include "game/shell/SceneFactory.h"

namespace {

template <class Scene>
CScene* Make() {
  return new (std::nothrow) Scene;
}

}  // namespace

void RegisterOuterScreens() {
  CSceneFactory::SetMaker(kSceneBoot, Make<CBootScene>);
  CSceneFactory::SetMaker(kSceneLogo, Make<CLogoScene>);
  CSceneFactory::SetMaker(kSceneNotice, Make<CNoticeScene>);
  CSceneFactory::SetMaker(kScenePause, Make<CPauseScene>);
  CSceneFactory::SetMaker(kSceneTitle, Make<CTitleScene>);
  CSceneFactory::SetMaker(kSceneTitleMenu, Make<CTitleMenuScene>);
  CSceneFactory::SetMaker(kSceneEnd, Make<CEndScene>);
}
