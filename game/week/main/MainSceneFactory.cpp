/*
 * Turns an inner scene's type number into a new scene for the main game screen. A table pairs each
 * number with a trace name and a maker; Create looks up the row, calls its maker with the screen,
 * sets the owner and hands the scene out as a raw pointer, which Destroy deletes. The small
 * templates above the table give differently built scenes one common maker signature.
 */
#include "game/week/main/MainSceneFactory.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "game/week/flow/ChoiceMenu.h"
#include "game/week/flow/DateCard.h"
#include "game/week/flow/EventScene.h"
#include "game/week/home/RatHomeScene.h"
#include "game/week/hub/BellScene.h"
#include "game/week/main/HostedScene.h"
#include "game/week/main/InnerScenes.h"
#include "game/week/main/WeekMainScreen.h"
#include "game/week/month/MonthScenes.h"
#include "game/week/movie/MovieScene.h"
#include "game/week/movie/StaffRoll.h"
#include "game/week/scene/InnerSceneType.h"
#include "game/week/scene/SceneAdapter.h"
#include "platform/kernel/Debug.h"

namespace {

template <class Scene>
std::unique_ptr<CGameScene> Plain(CWeekMainScreen&) {
  return std::make_unique<Scene>();
}

// The flow's screens answer to the screen as their host.
template <class Screen>
std::unique_ptr<CGameScene> FlowHosted(CWeekMainScreen& screen) {
  // The host is set before the screen is wrapped, so it is there by the time Start is forwarded.
  auto inner = std::make_unique<Screen>();
  inner->SetHost(&screen);
  return std::make_unique<CHostedScene<Screen>>(std::move(inner));
}

template <class Screen>
std::unique_ptr<CGameScene> OwnerHosted(CWeekMainScreen& screen) {
  // This kind takes its host in the constructor; the cast passes the screen as the owner
  // interface.
  return std::make_unique<CHostedScene<Screen>>(std::make_unique<Screen>(static_cast<IInnerSceneOwner*>(&screen)));
}

// A room's own maker, which needs nothing of the screen until the factory sets the owner.
template <std::unique_ptr<CGameScene> (*make)()>
std::unique_ptr<CGameScene> Made(CWeekMainScreen&) {
  return make();
}

// Each week's hub, and each visit home, takes what the last one read.
std::unique_ptr<CGameScene> KeptHub(CWeekMainScreen& screen) { return MakeBellScene(screen.GetHubPictureKeep()); }
std::unique_ptr<CGameScene> KeptHome(CWeekMainScreen& screen) { return MakeRatHomeScene(screen.GetHomePictureKeep()); }

// A maker receives only the screen, so the event type is fixed as a template argument, one
// instance for each row.
template <InnerSceneType type>
std::unique_ptr<CGameScene> EventRunner(CWeekMainScreen&) {
  return std::make_unique<CEventScene>(type);
}

std::unique_ptr<CGameScene> ChoiceMenuAdapter(CWeekMainScreen& screen) {
  return std::make_unique<CSceneAdapter>(FlowHosted<CChoiceMenu>(screen), CSceneAdapter::Window::kLeave);
}

using T = InnerSceneType;
constexpr InnerSceneRow kRows[] = {
    {1, "blank", Plain<CBlankScene>},
    {2, "script playback", Plain<CScriptPlaybackScene>},
    {3, "choice menu", ChoiceMenuAdapter},
    {4, "date card", FlowHosted<CDateCard>},
    {5, "report", Made<MakeReportScene>},
    {6, "happening", Made<MakeHappeningScene>},
    {7, "week's opening event", Made<MakeHappeningEventScene>},
    {8, "weekly event", EventRunner<T::kWeeklyEvent>},
    {9, "month-end event 24", EventRunner<T::kMonthEndEvent24>},
    {10, "month-end event 25", EventRunner<T::kMonthEndEvent25>},
    {11, "month-end event 49", EventRunner<T::kMonthEndEvent49>},
    {12, "month-end event 50", EventRunner<T::kMonthEndEvent50>},
    {13, "letter", Made<MakeLetterScene>},
    {14, "staff roll", OwnerHosted<CStaffRoll>},
    {15, "food", Made<MakeFoodScene>},
    {16, "work hub", KeptHub},
    {17, "home", KeptHome},
    {18, "click card", Plain<CClickCardScene>},
    {19, "movie", OwnerHosted<CMovieScene>},
};

}  // namespace

std::span<const InnerSceneRow> CMainSceneFactory::Rows() { return kRows; }

// Searches by the type field and not by position, so rows may stand in any order, but a second row
// with the same type would never be reached. Returns null for a type without a row.
const InnerSceneRow* CMainSceneFactory::Find(int type) {
  auto found = std::find_if(std::begin(kRows), std::end(kRows), [type](const InnerSceneRow& row) { return row.type == type; });
  return found != std::end(kRows) ? found : nullptr;
}

// Null means no scene was made: quietly for type 0 or a missing owner, with a log line for an
// unknown type or a maker that returns nothing.
CSceneObject* CMainSceneFactory::Create(int type) {
  // Type 0 is no scene: the weekly flow's turn.
  if (type == 0 || m_Owner == nullptr) return nullptr;
  const InnerSceneRow* row = Find(type);
  std::unique_ptr<CGameScene> scene = row != nullptr ? row->make(*m_Owner) : nullptr;
  if (scene == nullptr) {
    DebugPrintf("CMainSceneFactory::Create() シーンを作成できません[%d]", type);
    return nullptr;
  }
  // The owner is set before the scene is handed out, since scenes such as the blank one do nothing
  // in Update without it.
  scene->SetOwner(m_Owner);
  platform::TestTrace("inner scene %s", row->name);
  // Ownership passes to the caller here, to be ended through Destroy.
  return scene.release();
}

void CMainSceneFactory::Destroy(CSceneObject* object) { delete object; }
