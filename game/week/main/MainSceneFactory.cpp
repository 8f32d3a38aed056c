#include "game/week/main/MainSceneFactory.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "game/week/flow/ChoiceMenu.h"
#include "game/week/flow/DateCard.h"
#include "game/week/main/HostedScene.h"
#include "game/week/main/InnerScenes.h"
#include "game/week/main/WeekMainScreen.h"
#include "game/week/movie/MovieScene.h"
#include "game/week/movie/StaffRoll.h"
#include "game/week/scene/SceneAdapter.h"

namespace {

template <class Scene>
std::unique_ptr<CGameScene> Plain(CWeekMainScreen&) {
  return std::make_unique<Scene>();
}

// The flow's screens answer to the screen as their host.
template <class Screen>
std::unique_ptr<CGameScene> FlowHosted(CWeekMainScreen& screen) {
  auto inner = std::make_unique<Screen>();
  inner->SetHost(&screen);
  return std::make_unique<CHostedScene<Screen>>(std::move(inner));
}

template <class Screen>
std::unique_ptr<CGameScene> OwnerHosted(CWeekMainScreen& screen) {
  return std::make_unique<CHostedScene<Screen>>(std::make_unique<Screen>(static_cast<IInnerSceneOwner*>(&screen)));
}

std::unique_ptr<CGameScene> ChoiceMenuAdapter(CWeekMainScreen& screen) {
  return std::make_unique<CSceneAdapter>(FlowHosted<CChoiceMenu>(screen), CSceneAdapter::Window::kLeave);
}

// Types 5, 6, 7, 13 and 15 (the month's screens), 8 to 12 (the event runners), 16 (the work hub)
// and 17 (the home scene) come with their rooms.
constexpr InnerSceneRow kRows[] = {
    {1, "blank", Plain<CBlankScene>},
    {2, "script playback", Plain<CScriptPlaybackScene>},
    {3, "choice menu", ChoiceMenuAdapter},
    {4, "date card", FlowHosted<CDateCard>},
    {14, "staff roll", OwnerHosted<CStaffRoll>},
    {18, "click card", Plain<CClickCardScene>},
    {19, "movie", OwnerHosted<CMovieScene>},
};

}  // namespace

std::span<const InnerSceneRow> CMainSceneFactory::Rows() { return kRows; }

const InnerSceneRow* CMainSceneFactory::Find(int type) {
  auto found = std::find_if(std::begin(kRows), std::end(kRows), [type](const InnerSceneRow& row) { return row.type == type; });
  return found != std::end(kRows) ? found : nullptr;
}

CSceneObject* CMainSceneFactory::Create(int type) {
  // Type 0 is no scene: the weekly flow's turn.
  if (type == 0 || m_Owner == nullptr) return nullptr;
  const InnerSceneRow* row = Find(type);
  std::unique_ptr<CGameScene> scene = row != nullptr ? row->make(*m_Owner) : nullptr;
  if (scene == nullptr) {
    DebugPrintf("CMainSceneFactory::Create() シーンを作成できません[%d]", type);
    return nullptr;
  }
  scene->SetOwner(m_Owner);
  return scene.release();
}

void CMainSceneFactory::Destroy(CSceneObject* object) { delete object; }
