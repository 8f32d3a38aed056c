// A task node that also runs the change from one set of children to another through a
// full-screen transition. Children that enter wait unseen until a transition starts; children
// that leave stay in the picture until one starts. While it runs, the leaving side is drawn into
// the transition player's old capture and the arriving side into its new one, and a progress
// value runs from 0 to 1024. The node also carries the screen quake.
#pragma once

#include <memory>
#include <vector>

#include "engine/effects/ScreenQuakeHolder.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/foundation/Interpolator.h"
#include "engine/scene/TaskNode.h"

class CSceneNode : public CTaskNode {
 public:
  // The transition player and the quake the thread's graphics calls for.
  CSceneNode();
  // Runs its transitions and its quake through the given objects instead.
  CSceneNode(std::unique_ptr<ITransitionPlayer> player, std::unique_ptr<CScreenQuakeHolder> quake);
  ~CSceneNode() override;

  void Update() override;
  void Draw() override;
  void Restore() override;
  // Removes the children of the transition at once; the settled ones go at the next commit.
  void Clear() override;
  void Kill(int id) override;
  void KillAll() override;
  bool Exists(int id) const override;
  CSceneObject* Get(int id) const override;
  int GetIdOf(const CSceneObject* object) const override;
  void ChangeId(int id, int newId) override;
  void Enable(int id) override;
  void Disable(int id) override;
  void EnableAll() override;
  void DisableAll() override;
  bool IsEmpty() const override;
  int GetCount() const override;
  int GetIdAt(int index) const override;
  // 0 when no child holds the id.
  int GetType(int id) const override;

  // Like AddObject and Add, but the child waits unseen for the next transition.
  virtual bool EnterObject(CSceneObject* object, int id);
  virtual bool Enter(int type, int id);
  // Enter in place of the child `outgoing`, which leaves (or, with suspend, is suspended) only
  // once the new child was made: when the factory makes none, nothing changes and false.
  bool EnterInPlaceOf(int type, int id, int outgoing, bool suspend);
  // The child stays in the picture until the next transition takes it away. A child that was
  // still waiting to enter is killed instead.
  virtual void Leave(int id);
  virtual void LeaveAll();
  // Enables (Resume) or disables (Suspend) the child at the end of the next transition; while
  // it runs, the child is already in (or out of) the new picture.
  virtual void Resume(int id);
  virtual void Suspend(int id);
  // Finishes a running transition first. False when the player cannot make the transition:
  // the change of children then completes at once.
  virtual bool StartTransition(int transitionId, int frames);
  virtual void FinishTransition();
  virtual bool IsBusy() const { return m_Busy; }
  virtual bool StartQuake(int mode);
  virtual void StopQuake(bool afterSwing);
  virtual bool IsQuakeActive() const;
  virtual void SetQuakeBypass(bool flag);
  virtual bool IsQuakeBypassed() const;

  ITransitionPlayer* GetTransitionPlayer() const { return m_Player.get(); }
  CScreenQuakeHolder* GetQuakeHolder() const { return m_Quake.get(); }
  CLinearInterpolator* GetProgress() const { return m_Progress.get(); }

 protected:
  // Whether the child, drawn now, paints every pixel of the target opaquely, so that nothing a
  // pass drew before it can show: those draws are left out. A node that cannot tell answers
  // false (this one always does).
  virtual bool _HidesEarlierDraws(CSceneObject& child);

 private:
  using Ids = std::vector<int32_t>;

  // During a transition: live, not suspended, and enabled or resumed.
  bool _TakesPart(const TaskEntry& entry) const;
  static bool _Shown(const TaskEntry& entry) { return !entry.dead && entry.enabled; }
  void _UpdateEach(std::initializer_list<TaskEntryList*> lists, bool running);
  void _DrawSorted(std::initializer_list<TaskEntryList*> lists, bool running);
  // The first live child with the id in the entering, outgoing and leaving lists.
  TaskEntry* _FindLiveInTransition(int id) const;
  TaskEntry* _FindLiveAnywhere(int id) const;
  void _Purge();
  void _ForgetRequests(int id);
  void _ForgetAllRequests();

  TaskEntryList m_Entering;
  TaskEntryList m_Outgoing;
  TaskEntryList m_Leaving;
  Ids m_Resumed;
  Ids m_Suspended;
  Ids m_ResumeRequests;
  Ids m_SuspendRequests;
  std::unique_ptr<ITransitionPlayer> m_Player;
  std::unique_ptr<CScreenQuakeHolder> m_Quake;
  std::unique_ptr<CLinearInterpolator> m_Progress;
  bool m_Busy = false;
};
