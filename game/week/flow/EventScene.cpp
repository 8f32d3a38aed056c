/*
 * Plays one event for a fixed point of the flow, driven by a table row found from the scene type.
 * Start shows the row's panel and settles the number, and Update asks for the event, waits for the
 * talk scene and returns to the flow. SaveState and LoadState carry the step, and for some rows
 * the number, through the play-data slots the row names. The talk scene belongs to the owner and
 * may be absent, so it is checked before use.
 */
#include "game/week/flow/EventScene.h"

#include "engine/foundation/DebugLog.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/EventRunner.h"

namespace {

constexpr int kNoPanel = -1;
constexpr int kNoNumberInt = -1;
// Equal to kNoNumberInt but used in another column: here -1 means that Start must choose the
// number.
constexpr int kChosenNumber = -1;
// Panels 8 and 17 never show: asking for them alone slides every other panel out.
constexpr int kPanelSlideOutA = 8, kPanelSlideOutB = 17;
constexpr int kStepStart = 0, kStepWait = 1, kStepLeave = 2, kStepGone = 3;

// The two rows with a chosen number are also the ones with a slot to save it, since LoadState
// could not restore it otherwise.
const CEventScene::Row kRows[] = {
    {InnerSceneType::kWeeklyEvent, 5, 0, kNoPanel, pd::kWeeklyEventStep, kNoNumberInt},
    {InnerSceneType::kMonthEndEvent24, 24, kChosenNumber, kPanelSlideOutB, pd::kMonthEnd24Step, pd::kMonthEnd24Number},
    {InnerSceneType::kMonthEndEvent25, 25, 0, kPanelSlideOutA, pd::kMonthEnd25Step, kNoNumberInt},
    {InnerSceneType::kMonthEndEvent49, 49, 0, kPanelSlideOutB, pd::kMonthEnd49Step, kNoNumberInt},
    {InnerSceneType::kMonthEndEvent50, 50, kChosenNumber, kPanelSlideOutA, pd::kMonthEnd50Step, pd::kMonthEnd50Number},
};

}  // namespace

std::span<const CEventScene::Row> CEventScene::Rows() { return kRows; }

const CEventScene::Row* CEventScene::FindRow(InnerSceneType type) {
  for (const Row& row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

CEventScene::CEventScene(InnerSceneType type) : m_Row(FindRow(type)) {}

CEventScene::~CEventScene() = default;

void CEventScene::Start() {
  if (m_Row == nullptr || m_Owner == nullptr) return;
  if (m_Row->panel != kNoPanel) m_Owner->ShowPanel(m_Row->panel);
  if (m_Row->number == kChosenNumber) {
    // The choice depends on whether number 5 is defined for this category and on the current
    // params.
    m_Number = ChooseRunnerNumber(m_Owner->IsEventDefined(m_Row->category, 5), m_Owner->GetPlayData()->params);
  } else {
    m_Number = m_Row->number;
  }
}

// The talk scene is advanced first, so a script that ends in this frame is noticed at once. An
// ended script is not enough: the event must also have stopped running, which keeps the scene
// waiting between the events of a chain.
bool CEventScene::_UpdateTalkAndWait() {
  CTalkScene* talk = m_Owner->GetTalkScene();
  if (talk != nullptr) talk->UpdateFrame();
  return (talk != nullptr && !talk->IsScriptEnded()) || m_Owner->IsEventRunning();
}

void CEventScene::Update() {
  if (m_Owner == nullptr || _UpdateTalkAndWait()) return;
  switch (m_Step) {
    case kStepStart:
      // Asked once: a pair with no event leaves in the next frames.
      if (m_Row != nullptr) m_Owner->StartEvent(m_Row->category, m_Number);
      m_Step = kStepWait;
      break;
    case kStepWait:
      // Steps advance only in frames where nothing plays. The first such frame after the chain
      // moves to leaving, and the next one returns to the flow.
      m_Step = kStepLeave;
      break;
    case kStepLeave:
      m_Owner->ReturnToFlow();
      m_Step = kStepGone;
      break;
    // Once gone, further updates do nothing, so ReturnToFlow is called once.
    default:
      break;
  }
}

void CEventScene::Draw() {
  if (m_Owner != nullptr && m_Owner->GetTalkScene() != nullptr) m_Owner->GetTalkScene()->Draw();
}

void CEventScene::Restore() {
  if (m_Owner != nullptr && m_Owner->GetTalkScene() != nullptr) m_Owner->GetTalkScene()->Restore();
}

void CEventScene::SaveState(CPlayData* data) {
  if (m_Row == nullptr || data == nullptr) return;
  data->SetInt(m_Row->stepInt, m_Step);
  if (m_Row->numberInt != kNoNumberInt) data->SetInt(m_Row->numberInt, m_Number);
}

void CEventScene::LoadState(CPlayData* data) {
  if (m_Row == nullptr || data == nullptr) return;
  m_Step = data->GetInt(m_Row->stepInt);
  // The step after leaving counts as invalid too: a stored 3 becomes 2, and the next quiet frame
  // returns to the flow.
  if (m_Step < kStepStart || m_Step > kStepLeave) {
    // Only a damaged save holds this: a runner stuck past its last step would never leave.
    DebugPrintf("CEventScene::LoadState() 不正な段階 %d", m_Step);
    m_Step = kStepLeave;
  }
  if (m_Row->numberInt != kNoNumberInt) m_Number = data->GetInt(m_Row->numberInt);
}

void CEventScene::Refresh() {
  CTalkScene* talk = m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr;
  if (talk == nullptr) return;
  // The layers are drawn before the window so that the text stays on top.
  talk->DrawLayersSmall();
  talk->DrawTalkWindow();
}
