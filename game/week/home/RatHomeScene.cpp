/*
 * Builds and links the inner scenes of the visit home. The container passes a factory to its
 * nested scene manager; the factory looks the home type up in a table, makes the scene and gives
 * it the container's owner. A transit scene resets the talk stage and asks for its target, and the
 * leave scene hands control back to the owner. The scenes reach the shared talk scene through the
 * container, which yields null until it has an owner.
 */
#include "game/week/home/RatHomeScene.h"
#include "game/shell/data/PlayDataKeys.h"

#include "game/scenario/talk/TalkScene.h"
#include "game/shell/Scene.h"
#include "game/week/home/RatHomeActions.h"
#include "game/week/home/RatHomeScreen.h"
#include "platform/kernel/Debug.h"

namespace {

using SceneMaker = std::unique_ptr<CGameScene> (*)(CRatHomeScene* container);

template <class Scene>
std::unique_ptr<CGameScene> Make(CRatHomeScene* container) {
  return std::make_unique<Scene>(container);
}

template <int kTarget>
std::unique_ptr<CGameScene> MakeTransit(CRatHomeScene* container) {
  // The target is fixed at compile time, so each transit entry of the table is its own function
  // that fits SceneMaker.
  return std::make_unique<CRatHomeTransit>(container, kTarget);
}

// Indexed by home type.
constexpr SceneMaker kHomeScenes[CRatHomeScene::kTypeCount] = {
    Make<CRatHomeScreenAdapter>, Make<CHouseworkAction>, Make<COutingAction>, Make<CRoomPlayAction>,
    Make<CRelaxAction>,          Make<CNursingAction>,   MakeTransit<0>,      MakeTransit<1>,
    MakeTransit<2>,              MakeTransit<3>,         MakeTransit<4>,      MakeTransit<5>,
    Make<CRatHomeLeave>,
};

// Cleared every frame by the scenes between the home screen and what follows it, which set it.
void ClearMenuScreenFlag(CTalkScene* talk) { talk->cancelLocked = false; }

}  // namespace

CRatHomeScene::CRatHomeScene(std::shared_ptr<CRatPictureKeep> keep)
    : CNestedGameScene(std::make_unique<CRatHomeSceneFactory>(this), pd::kHomeSubScene),
      m_Keep(keep != nullptr ? std::move(keep) : std::make_shared<CRatPictureKeep>()) {}

CRatHomeScene::~CRatHomeScene() = default;

void CRatHomeScene::Restore() {
  m_Keep->Clear();
  CNestedGameScene::Restore();
}

CTalkScene* CRatHomeScene::GetTalkScene() const { return m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr; }

CSceneObject* CRatHomeSceneFactory::Create(int type) {
  // The table is indexed without further checks, so a type outside 0 to 12 has to stop here. Type
  // 8, for instance, yields the transit to type 2.
  if (type < 0 || type >= CRatHomeScene::kTypeCount) return nullptr;
  std::unique_ptr<CGameScene> scene = kHomeScenes[type](m_Container);
  // The owner is set before the scene is handed out because Start already uses it.
  scene->SetOwner(m_Container->GetOwner());
  platform::TestTrace("home scene %d", type);
  // The caller takes over the raw pointer and gives it back through Destroy.
  return scene.release();
}

// A null scene is fine: the cast gives null, and deleting null does nothing.
void CRatHomeSceneFactory::Destroy(CSceneObject* scene) { delete dynamic_cast<CDeletable*>(scene); }

void CRatHomeTransit::Start() {
  if (m_Owner != nullptr) m_Owner->HideAllPanels();
}

void CRatHomeTransit::Update() {
  CTalkScene* talk = m_Container->GetTalkScene();
  // No counter limits the request here as in CRatHomeLeave; the busy test holds it back while a
  // change is running.
  if (m_Container->GetManager().IsBusy() || talk == nullptr) return;
  ClearMenuScreenFlag(talk);
  // The stage is reset before the update, so the target does not start on the previous scene's
  // layers.
  talk->Reset();
  talk->UpdateFrame();
  m_Container->ChangeSubScene(m_Target, 1, 20);
}

void CRatHomeTransit::Draw() { ClearScreenBlack(); }

void CRatHomeLeave::Start() {
  m_Counter = 0;
  if (CTalkScene* talk = m_Container->GetTalkScene()) talk->StopSoundKind(CRatHomeScene::kMusicGroup, CRatHomeScene::kMusicFadeMs);
  if (m_Owner != nullptr) m_Owner->HideAllPanels();
}

void CRatHomeLeave::Update() {
  CTalkScene* talk = m_Container->GetTalkScene();
  // The counter makes the return a single request: Update may run again before the scene is gone.
  if (m_Container->GetManager().IsBusy() || m_Counter != 0 || talk == nullptr) return;
  ClearMenuScreenFlag(talk);
  talk->Reset();
  talk->UpdateFrame();
  m_Owner->ReturnToFlow();
  ++m_Counter;
}

void CRatHomeLeave::Draw() { ClearScreenBlack(); }

std::unique_ptr<CGameScene> MakeRatHomeScene(std::shared_ptr<CRatPictureKeep> keep) {
  return std::make_unique<CRatHomeScene>(std::move(keep));
}
