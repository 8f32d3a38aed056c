#include "engine/scene/SceneManager.h"

#include "engine/foundation/DebugLog.h"

namespace {

enum : int32_t {
  kChange = 0,
  kCall = 1,
  kPush = 2,
  kPop = 3,
  kClearStack = 4,
  kTransition = 5,
  kFinish = 6,
};

}  // namespace

CSceneManager::CSceneManager() = default;

CSceneManager::CSceneManager(std::unique_ptr<ITransitionPlayer> player)
    : m_Root(std::move(player), std::make_unique<CScreenQuakeHolder>()) {}

CSceneManager::~CSceneManager() {
  m_Stack.clear();
  m_Commands.clear();
  // The root goes last and gives every remaining scene back to the factory.
}

void CSceneManager::_Queue(int command, int sceneId, int transitionId, int frames) {
  m_Commands.push_back(SceneCommand{command, sceneId, transitionId, frames});
}

void CSceneManager::ChangeScene(int sceneId) { _Queue(kChange, sceneId); }
void CSceneManager::CallScene(int sceneId) { _Queue(kCall, sceneId); }
void CSceneManager::PushScene(int sceneId) { _Queue(kPush, sceneId); }
void CSceneManager::PopScene() { _Queue(kPop); }
void CSceneManager::ClearStack() { _Queue(kClearStack); }

bool CSceneManager::StartTransition(int transitionId, int frames) {
  _Queue(kTransition, 0, transitionId, frames);
  return true;
}

void CSceneManager::FinishTransition() { _Queue(kFinish); }

void CSceneManager::Update() {
  // By index and by copy: a scene's Start, or the factory, may queue more commands while the
  // walk runs, and those run in this same walk.
  for (size_t at = 0; at < m_Commands.size(); ++at) {
    SceneCommand command = m_Commands[at];
    _Run(command);
  }
  m_Commands.clear();
  m_Root.Update();
}

bool CSceneManager::_EnterCurrent(int sceneId, bool suspendCaller) {
  const int caller = m_CurrentSceneId;
  m_CurrentSceneId = sceneId;
  if (m_Root.EnterInPlaceOf(sceneId, sceneId, caller, suspendCaller)) return true;
  if (m_LeaveForUnmade) {
    if (suspendCaller)
      m_Root.Suspend(caller);
    else
      m_Root.Leave(caller);
    return true;
  }
  // A screen that cannot be made must not strand the player on a scene that is going away.
  m_CurrentSceneId = caller;
  DebugPrintf("CSceneManager::Update() シーンを作成できません[%d]", sceneId);
  return false;
}

void CSceneManager::_Run(const SceneCommand& command) {
  switch (command.command) {
    case kChange:
      _EnterCurrent(command.sceneId, false);
      break;
    case kCall:
    case kPush: {
      // On the stack before the scene is made: its Start may already clear the stack.
      const bool push = command.command == kPush;
      m_Stack.push_front(SceneStackEntry{m_CurrentSceneId, push});
      if (!_EnterCurrent(command.sceneId, push)) m_Stack.pop_front();
      break;
    }
    case kPop: {
      if (m_Stack.empty()) break;
      // Taken off before the scene is made: its Start may already clear the stack.
      SceneStackEntry top = m_Stack.front();
      m_Stack.pop_front();
      if (top.keep) {
        m_Root.Leave(m_CurrentSceneId);
        m_CurrentSceneId = top.sceneId;
        m_Root.Resume(top.sceneId);
      } else if (!_EnterCurrent(top.sceneId, false)) {
        m_Stack.push_front(top);
      }
      break;
    }
    case kClearStack:
      m_Root.Leave(m_CurrentSceneId);
      for (const SceneStackEntry& entry : m_Stack) m_Root.Leave(entry.sceneId);
      m_Stack.clear();
      break;
    case kTransition:
      m_Root.StartTransition(command.transitionId, command.frames);
      break;
    case kFinish:
      m_Root.FinishTransition();
      break;
    default:
      break;
  }
}

void CSceneManager::Draw() { m_Root.Draw(); }

void CSceneManager::RestoreDevice() { m_Root.Restore(); }

CSceneObject* CSceneManager::GetCurrentScene() const { return m_Root.Get(m_CurrentSceneId); }

bool CSceneManager::IsBusy() const { return m_Root.IsBusy(); }

bool CSceneManager::IsIdle() const { return m_Root.IsEmpty(); }

void CSceneManager::SetSceneFactory(ISceneFactory* factory) { m_Root.SetHook(factory); }

void CSceneManager::Reset() {
  m_Root.Clear();
  m_Commands.clear();
  m_Stack.clear();
  m_CurrentSceneId = INT_MAX;
}

void CSceneManager::ClearStackNow() { m_Stack.clear(); }
