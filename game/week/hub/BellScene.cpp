#include "game/week/hub/BellScene.h"

#include "engine/graphics/ScreenRenderer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/week/hub/BellActions.h"
#include "game/week/hub/BellHubScreen.h"
#include "game/week/hub/BellShopScreen.h"

namespace {

using Maker = std::unique_ptr<CBellSubScene> (*)();

template <int Target>
std::unique_ptr<CBellSubScene> MakeTransit() {
  return std::make_unique<CBellTransit>(Target);
}

template <class T>
std::unique_ptr<CBellSubScene> Make() {
  return std::make_unique<T>();
}

// Indexed by type.
const Maker kMakers[kBellSceneTypeCount] = {
    Make<CBellHubScreenAdapter>, Make<CWorkAction>,     Make<CFriendTimeAction>,   Make<CHelpVisitAction>,
    Make<CTrainingAction>,       Make<CBellShopScreenAdapter>, Make<CPartTimeJobAction>, Make<CMealAction>,
    Make<CSendLetterAction>,     MakeTransit<0>,        MakeTransit<1>,            MakeTransit<2>,
    MakeTransit<3>,              MakeTransit<4>,        MakeTransit<5>,            MakeTransit<6>,
    MakeTransit<7>,              MakeTransit<8>,        Make<CBellLeave>,
};

// Music fades out over this many milliseconds when the hub ends.
constexpr int kLeaveFadeMs = 800;

void ClearToBlack(CGameMain* game) {
  if (CScreenRenderer* renderer = game->GetRenderer()) renderer->Clear(0xFF000000u);
}

}  // namespace

IMainGameScreen* CBellSubScene::Screen() const { return m_Bell != nullptr ? m_Bell->GetOwner() : nullptr; }
CTalkScene* CBellSubScene::Talk() const { return Screen()->GetTalkScene(); }
CGameMain* CBellSubScene::Game() const { return Screen()->GetGameMain(); }
CPlayData& CBellSubScene::Data() const { return *Screen()->GetPlayData(); }
CParamBlock& CBellSubScene::Params() const { return Data().GetParams(); }
bool CBellSubScene::IsContainerBusy() const { return m_Bell->GetManager().IsBusy(); }

CBellScene::CBellScene() : CNestedGameScene(std::make_unique<CBellSceneFactory>(this), kTypeInt) {}

// The sub-scenes go while the container is still whole: the shop's adapter reaches the talk scene
// through it as it goes.
CBellScene::~CBellScene() { GetManager().Reset(); }

CSceneObject* CBellSceneFactory::Create(int type) {
  if (type < 0 || type >= kBellSceneTypeCount) return nullptr;
  std::unique_ptr<CBellSubScene> scene = kMakers[type]();
  scene->SetContainer(m_Bell);
  scene->SetOwner(m_Bell->GetOwner());
  return scene.release();
}

void CBellSceneFactory::Destroy(CSceneObject* object) { delete dynamic_cast<CDeletable*>(object); }

void CBellTransit::Start() { Screen()->HideAllPanels(); }

void CBellTransit::Update() {
  if (IsContainerBusy()) return;
  CTalkScene* talk = Talk();
  talk->cancelLocked = false;
  talk->Reset();
  talk->UpdateFrame();
  m_Bell->ChangeSubScene(m_Target, 1, 20);
  talk->UpdateFrame();
}

void CBellTransit::Draw() { ClearToBlack(Game()); }

void CBellLeave::Start() {
  m_Counter = 0;
  Talk()->StopSoundKind(0, kLeaveFadeMs);
  Screen()->HideAllPanels();
}

void CBellLeave::Update() {
  if (IsContainerBusy() || m_Counter != 0) return;
  CTalkScene* talk = Talk();
  talk->cancelLocked = false;
  talk->Reset();
  talk->UpdateFrame();
  Screen()->ReturnToFlow();
  ++m_Counter;
}

void CBellLeave::Draw() { ClearToBlack(Game()); }

std::unique_ptr<CGameScene> MakeBellScene() { return std::make_unique<CBellScene>(); }
