/*
 * Builds the hub's sub-scenes from a table indexed by type and passes control between them. The
 * factory ties each new sub-scene to its container and owner, through which the helpers of
 * CBellSubScene reach the talk scene, the game and the play data. A chosen action first runs a
 * transit, which resets the talk scene and then changes to the real target; leaving resets it too
 * and returns to the outer flow. The container also owns the picture keep that lets one hub screen
 * hand its pictures to the next.
 */
#include "game/week/hub/BellScene.h"

#include "engine/graphics/ScreenRenderer.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/week/hub/BellActions.h"
#include "game/week/hub/BellHubScreen.h"
#include "game/week/hub/BellShopScreen.h"
#include "platform/kernel/Debug.h"

namespace {

using Maker = std::unique_ptr<CBellSubScene> (*)();

// Turns the target into a template argument, so that each transit fits the Maker signature, which
// takes none.
template <int Target>
std::unique_ptr<CBellSubScene> MakeTransit() {
  return std::make_unique<CBellTransit>(Target);
}

template <class T>
std::unique_ptr<CBellSubScene> Make() {
  return std::make_unique<T>();
}

// Indexed by type; the name is what a test trace calls the scene.
struct SubSceneRow {
  Maker make;
  const char* name;
};
// Row order is the numbering of the scene types. Transits start at row 9 in the order of their
// targets, so the shop, type 5, is reached through row 9 + 5 = 14.
const SubSceneRow kRows[kBellSceneTypeCount] = {
    {Make<CBellHubScreenAdapter>, "hub"},      {Make<CWorkAction>, "work"},
    {Make<CFriendTimeAction>, "friend time"},  {Make<CHelpVisitAction>, "help visit"},
    {Make<CTrainingAction>, "training"},       {Make<CBellShopScreenAdapter>, "shop"},
    {Make<CPartTimeJobAction>, "part-time job"}, {Make<CMealAction>, "meal"},
    {Make<CSendLetterAction>, "letter"},       {MakeTransit<0>, "transit to hub"},
    {MakeTransit<1>, "transit to work"},       {MakeTransit<2>, "transit to friend time"},
    {MakeTransit<3>, "transit to help visit"}, {MakeTransit<4>, "transit to training"},
    {MakeTransit<5>, "transit to shop"},       {MakeTransit<6>, "transit to part-time job"},
    {MakeTransit<7>, "transit to meal"},       {MakeTransit<8>, "transit to letter"},
    {Make<CBellLeave>, "leave"},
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

// A null keep is replaced by a new one, so m_Keep can be used without a check.
CBellScene::CBellScene(std::shared_ptr<CBellPictureKeep> keep)
    : CNestedGameScene(std::make_unique<CBellSceneFactory>(this), pd::kHubSubScene),
      m_Keep(keep != nullptr ? std::move(keep) : std::make_shared<CBellPictureKeep>()) {}

// The sub-scenes go while the container is still whole: the shop's adapter reaches the talk scene
// through it as it goes.
CBellScene::~CBellScene() { GetManager().Reset(); }

void CBellScene::Restore() {
  // Emptied before the sub-scene restores, because the hub screen reloads its panels through this
  // keep and would otherwise take back textures from before the reset.
  m_Keep->Clear();
  CNestedGameScene::Restore();
}

void CBellScene::LoadState(CPlayData* data) {
  // Null when another sub-scene is current; there is then nothing to shelve or hold, and the load
  // runs plainly.
  auto* hub = dynamic_cast<CBellHubScreenAdapter*>(GetCurrentSubScene());
  CTalkScene* talk = hub != nullptr && GetOwner() != nullptr ? GetOwner()->GetTalkScene() : nullptr;
  CTalkCgManager* stage = talk != nullptr ? talk->GetCgManager() : nullptr;
  if (hub != nullptr) hub->GetScreen().ShelvePictures();
  // The stage's pictures too: the screen the load makes sets the backdrop the first one set, and
  // the stage is rebuilt from the save after the load anyway.
  if (stage != nullptr) stage->HoldPictures();
  CNestedGameScene::LoadState(data);
  // Held pictures that the load didn't take up are let go here.
  if (stage != nullptr) stage->DropHeldPictures();
}

// A type outside the table gives null. Container and owner are set before the scene is handed out,
// since its Start already depends on them. Ownership passes to the caller, and Destroy is the
// matching end.
CSceneObject* CBellSceneFactory::Create(int type) {
  if (type < 0 || type >= kBellSceneTypeCount) return nullptr;
  std::unique_ptr<CBellSubScene> scene = kRows[type].make();
  scene->SetContainer(m_Bell);
  scene->SetOwner(m_Bell->GetOwner());
  platform::TestTrace("hub scene %s", kRows[type].name);
  return scene.release();
}

void CBellSceneFactory::Destroy(CSceneObject* object) { delete dynamic_cast<CDeletable*>(object); }

void CBellTransit::Start() { Screen()->HideAllPanels(); }

void CBellTransit::Update() {
  // The change waits until the container has finished the one that brought the transit in. The
  // transit has no flag of its own and relies on this test, whereas CBellLeave counts.
  if (IsContainerBusy()) return;
  CTalkScene* talk = Talk();
  // Undoes the lock the hub screen sets each frame, so it doesn't carry over into the action.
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
  // The counter lets the body run once; later frames must not call ReturnToFlow again.
  if (IsContainerBusy() || m_Counter != 0) return;
  CTalkScene* talk = Talk();
  talk->cancelLocked = false;
  talk->Reset();
  talk->UpdateFrame();
  Screen()->ReturnToFlow();
  ++m_Counter;
}

void CBellLeave::Draw() { ClearToBlack(Game()); }

std::unique_ptr<CGameScene> MakeBellScene(std::shared_ptr<CBellPictureKeep> keep) {
  return std::make_unique<CBellScene>(std::move(keep));
}
