/*
 * Runs sub-scenes in a private scene manager and passes the frame calls on to it. The last
 * requested type is kept beside the manager, and SaveState and LoadState carry it through a play
 * data together with the sub-scene's own progress.
 */
#include "game/week/scene/NestedGameScene.h"

#include "game/shell/data/SaveData.h"

CNestedGameScene::CNestedGameScene(std::unique_ptr<ISceneFactory> factory, int typeInt)
    : m_Factory(std::move(factory)), m_Manager(std::make_unique<CSceneManager>()), m_TypeInt(typeInt) {
  m_Manager->SetSceneFactory(m_Factory.get());
}

CNestedGameScene::~CNestedGameScene() { m_Manager.reset(); }

CGameScene* CNestedGameScene::GetCurrentSubScene() const {
  // Null also when the current scene is not a CGameScene, so callers test the result.
  return dynamic_cast<CGameScene*>(m_Manager->GetCurrentScene());
}

// LoadState sets up its scene without this call; a Start after it would go back to sub-scene 0.
void CNestedGameScene::Start() { ChangeSubScene(0, 0, 0); }

void CNestedGameScene::Update() { m_Manager->Update(); }

void CNestedGameScene::Draw() { m_Manager->Draw(); }

void CNestedGameScene::Restore() { m_Manager->RestoreDevice(); }

void CNestedGameScene::SaveState(CPlayData* data) {
  data->SetInt(m_TypeInt, m_CurrentType);
  if (CGameScene* scene = GetCurrentSubScene()) scene->SaveState(data);
}

void CNestedGameScene::LoadState(CPlayData* data) {
  m_Manager->Reset();
  m_CurrentType = data->GetInt(m_TypeInt);
  m_Manager->ChangeScene(m_CurrentType);
  m_Manager->StartTransition(0, 0);
  // The change is completed here, not over later frames, because the sub-scene must exist and have
  // started before it can read its progress below.
  m_Manager->FinishTransition();
  m_Manager->Update();
  if (CGameScene* scene = GetCurrentSubScene()) scene->LoadState(data);
}

void CNestedGameScene::Refresh() {
  if (CGameScene* scene = GetCurrentSubScene()) scene->Refresh();
}

void CNestedGameScene::ReturnToHub(int transition, int frames) { ChangeSubScene(0, transition, frames); }

void CNestedGameScene::ChangeSubScene(int type, int transition, int frames) {
  m_CurrentType = type;
  m_Manager->ChangeScene(type);
  m_Manager->StartTransition(transition, frames);
}
