// Runs one set of scenes: which one is current, a stack of scenes to come back to, and the
// changes between them, each drawn as a numbered full-screen transition. Callers never change
// scenes directly: every change is queued and carried out at the start of the next Update, so a
// scene may ask for one from inside its own Update or Draw.
//
// A scene id is at once the factory's type, the scene's child id in the root node and its order:
// lower ids are updated and drawn first.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/scene/SceneNode.h"

// Makes a scene for a scene id, or null for one it does not make; the game implements it and
// keeps it alive longer than the manager.
class ISceneFactory : public ITaskNodeHook {};

struct SceneCommand {
  int32_t command = 0;  // 0 change, 1 call, 2 push, 3 pop, 4 clear stack, 5 transition, 6 finish
  int32_t sceneId = 0;
  int32_t transitionId = 0;
  int32_t frames = 0;
};

struct SceneStackEntry {
  int32_t sceneId = INT_MAX;
  bool keep = false;  // pushed: the scene stayed alive; called: it is made again on the way back
};

class CSceneManager {
 public:
  CSceneManager();
  // Runs its transitions through the given player instead of the graphics' own.
  explicit CSceneManager(std::unique_ptr<ITransitionPlayer> player);
  virtual ~CSceneManager();
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  // Each queues one command. Follow every change with a StartTransition (id 0, 0 frames when
  // nothing is to be seen): an entered scene is neither updated nor drawn, and a left one goes
  // on being both, until a transition starts.
  void ChangeScene(int sceneId);
  void CallScene(int sceneId);
  void PushScene(int sceneId);
  void PopScene();
  void ClearStack();
  // Always true: whether the transition can be made is known only when the command runs.
  bool StartTransition(int transitionId, int frames);
  void FinishTransition();

  // The queued commands, then the scenes.
  void Update();
  void Draw();
  // After the graphics device was reset.
  void RestoreDevice();

  // INT_MAX when there is none.
  int GetCurrentSceneId() const { return m_CurrentSceneId; }
  // Also while the scene is entering or leaving; null when the id names no scene.
  CSceneObject* GetCurrentScene() const;
  bool IsBusy() const;
  // No scene at all, not even one waiting to be destroyed.
  bool IsIdle() const;
  // Null makes no scenes.
  void SetSceneFactory(ISceneFactory* factory);
  // Kills every scene and drops the queue and the stack.
  void Reset();
  // Empties the stack at once, leaving no scene.
  void ClearStackNow();
  // For a manager whose type without a scene means "none": a change to a type the factory makes
  // nothing for then leaves the caller all the same, silently, and the current id is that type
  // with no scene (the main game screen's inner scenes hand back to its flow through type 0).
  void SetLeaveForUnmadeScene(bool leave) { m_LeaveForUnmade = leave; }

 private:
  void _Queue(int command, int sceneId = 0, int transitionId = 0, int frames = 0);
  void _Run(const SceneCommand& command);
  // Enters the scene as the current one in place of the caller, which is left (or suspended);
  // when the factory makes no scene the caller stays current and running, with one log line
  // (unless SetLeaveForUnmadeScene asked for the caller to leave).
  bool _EnterCurrent(int sceneId, bool suspendCaller);

  CSceneNode m_Root;
  std::vector<SceneCommand> m_Commands;
  int32_t m_CurrentSceneId = INT_MAX;
  std::deque<SceneStackEntry> m_Stack;  // top at the front
  bool m_LeaveForUnmade = false;
};
