#include "game/shell/SceneFactory.h"

#include "engine/foundation/DebugLog.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/Scene.h"
#include "platform/kernel/Debug.h"

CSceneFactory::~CSceneFactory() = default;

CSceneObject* CSceneFactory::Create(int type) {
  const OuterSceneRow* row = COuterSceneTable::Find(type);
  CScene* scene = row != nullptr && row->make != nullptr ? row->make(m_Game) : nullptr;
  // The scene manager says once that the type gave no scene, and leaves its caller running.
  if (scene == nullptr) return nullptr;
  scene->SetGame(m_Game);
  platform::TestTrace("scene %s", row->name);
  return scene;
}

void CSceneFactory::Destroy(CSceneObject* object) {
  if (object == nullptr) return;
  if (m_Game != nullptr && object == m_Game->GetMainGameScreen()) {
    m_Game->RemoveMainScreenUser();
    return;
  }
  delete object;
}
