#include "game/shell/SceneFactory.h"

#include <array>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "game/shell/GameMain.h"
#include "game/shell/HandOverScene.h"
#include "game/shell/MainGameScreen.h"

namespace {

std::array<OuterSceneMaker, kOuterSceneTypeCount>& Makers() {
  static std::array<OuterSceneMaker, kOuterSceneTypeCount> makers{};
  return makers;
}

bool IsRegistrable(int type) {
  return (type >= kSceneBoot && type <= kSceneEnd) || (type >= kScenePlayerStatus && type <= kSceneBalloonSample);
}

}  // namespace

CSceneFactory::~CSceneFactory() = default;

bool CSceneFactory::SetMaker(int type, OuterSceneMaker maker) {
  if (!IsRegistrable(type)) {
    DebugPrintf("CSceneFactory::SetMaker() 登録できないシーン種別です[%d]", type);
    return false;
  }
  Makers()[static_cast<size_t>(type)] = maker;
  return true;
}

CScene* CSceneFactory::_Make(int type) {
  switch (type) {
    case kSceneQuit:
      return new (std::nothrow) CQuitScene;
    case kSceneMainGame:
      if (m_Game == nullptr || m_Game->GetMainGameScreen() == nullptr) return nullptr;
      ++m_Game->m_MainScreenUsers;
      return m_Game->GetMainGameScreen();
    case kSceneReplayGame:
      return new (std::nothrow) CMainGameScreen(m_Game, 1);
    case kSceneStartGame:
      return new (std::nothrow) CStartGameScene;
    case kSceneStartReplay:
      return new (std::nothrow) CStartReplayScene;
    case kSceneResumeGame:
      return new (std::nothrow) CResumeGameScene;
    default:
      if (!IsRegistrable(type)) return nullptr;
      OuterSceneMaker maker = Makers()[static_cast<size_t>(type)];
      return maker != nullptr ? maker() : nullptr;
  }
}

CSceneObject* CSceneFactory::Create(int type) {
  CScene* scene = _Make(type);
  if (scene != nullptr) scene->SetGame(m_Game);
  return scene;
}

void CSceneFactory::Destroy(CSceneObject* object) {
  if (object == nullptr) return;
  if (m_Game != nullptr && object == m_Game->GetMainGameScreen()) {
    --m_Game->m_MainScreenUsers;
    return;
  }
  delete object;
}
