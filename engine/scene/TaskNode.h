// A container of scene objects ordered by integer id. Each frame it updates and draws its enabled
// children in id order; it makes children by type through a hook and gives the ones it made back
// to the same hook once they are flagged dead.
//
// Children are added to a separate list and flagged dead rather than removed, so that a child
// may add, kill or re-id children (itself included) from inside its own operations; the lists
// are settled only by the commit at the start and end of each update.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/SceneObject.h"

class ITaskNodeHook {
 public:
  // A new object of the type, or null for a type the hook does not make.
  virtual CSceneObject* Create(int type) = 0;
  // Disposes of an object that Create made.
  virtual void Destroy(CSceneObject* object) = 0;
  virtual ~ITaskNodeHook() = default;
};

// The hook of a node that has none: it makes nothing.
class CNullTaskNodeHook : public ITaskNodeHook {
 public:
  CSceneObject* Create(int type) override;
  void Destroy(CSceneObject* object) override;
};

// What a node keeps for each child.
struct TaskEntry {
  bool enabled = true;
  bool owned = false;  // the hook made the object and destroys it
  bool dead = false;   // skipped from now on, removed at the next commit
  int32_t id = INT_MAX;
  bool idChanged = false;
  int32_t pendingId = INT_MAX;
  int32_t type = INT_MAX;  // INT_MAX for an object added directly
  CSceneObject* object = nullptr;
};

using TaskEntryList = std::vector<std::unique_ptr<TaskEntry>>;

class CTaskNode {
 public:
  CTaskNode();
  CTaskNode(const CTaskNode&) = delete;
  CTaskNode& operator=(const CTaskNode&) = delete;

  // Children added during the pass are updated from the next frame on but drawn in this one.
  virtual void Update();
  virtual void Draw();
  // Every child that is not dead, enabled or not.
  virtual void Restore();
  // Null selects the node's own null hook. The node never owns the hook.
  virtual void SetHook(ITaskNodeHook* hook);
  // Removes every child at once, destroying the owned ones through the hook.
  virtual void Clear();
  // Kills the id first, also when the hook cannot make the type.
  virtual bool Add(int type, int id);
  // Flags dead every entry with the id.
  virtual void Kill(int id);
  virtual void KillAll();
  virtual bool Exists(int id) const;
  virtual CSceneObject* Get(int id) const;
  // INT_MAX when no live child holds the object.
  virtual int GetIdOf(const CSceneObject* object) const;
  // Takes effect at once; the order follows at the next commit.
  virtual void ChangeId(int id, int newId);
  virtual void Enable(int id);
  virtual void Disable(int id);
  virtual void EnableAll();
  virtual void DisableAll();
  virtual bool IsEnabled(int id) const;
  // Dead entries count until a commit removes them.
  virtual bool IsEmpty() const;
  virtual int GetCount() const;
  // Counting through the settled children, then the added ones; INT_MIN out of range.
  virtual int GetIdAt(int index) const;
  virtual ~CTaskNode();
  // The caller keeps the object; false for a null one.
  virtual bool AddObject(CSceneObject* object, int id);
  // INT_MAX when no live child holds the id.
  virtual int GetType(int id) const;

  ITaskNodeHook* GetHook() const { return m_Hook; }

 protected:
  // Counts the passes over children running on this node. While one runs, a commit asked for
  // from inside a child (a Clear, say) waits for the pass's own commit: the children of the
  // pass, the one running among them, must not be destroyed under it. Each pass gathers the
  // children it visits into a list the node keeps for that nesting depth, so a frame's passes
  // allocate nothing once the lists have grown.
  class CPass {
   public:
    explicit CPass(CTaskNode& node) : m_Node(node), m_Children(node._EnterPass()) {}
    ~CPass() { --m_Node.m_PassDepth; }
    CPass(const CPass&) = delete;
    CPass& operator=(const CPass&) = delete;

    // Empty when the pass begins.
    std::vector<TaskEntry*>& Children() { return m_Children; }

   private:
    CTaskNode& m_Node;
    std::vector<TaskEntry*>& m_Children;
  };
  bool IsInPass() const { return m_PassDepth > 0; }

  static TaskEntry* _FindLive(const TaskEntryList& list, int id);
  static TaskEntry* _FindLive(const TaskEntryList& list, const CSceneObject* object);
  // The first live child with the id, settled before added.
  TaskEntry* _FindLiveInBase(int id) const;
  // An owned entry for an object of the type from the hook; null when the hook makes none.
  std::unique_ptr<TaskEntry> _MakeEntry(int type, int id);
  std::unique_ptr<TaskEntry> _MakeObjectEntry(CSceneObject* object, int id);
  // Appends the entry to the list, then starts its object, which may already touch the node.
  void _AddAndStart(TaskEntryList& list, std::unique_ptr<TaskEntry> entry);

  void _Commit();
  // Applies pending ids and moves the dead entries of the list to dead, in list order.
  static void _Settle(TaskEntryList& list, TaskEntryList& dead);
  void _Destroy(TaskEntryList& dead);
  static void _SortById(TaskEntryList& list);
  static void _KillAllIn(TaskEntryList& list);
  static void _KillIn(TaskEntryList& list, int id);

  TaskEntryList m_Settled;
  TaskEntryList m_Added;

 private:
  CNullTaskNodeHook m_NullHook;
  std::vector<TaskEntry*>& _EnterPass();

  ITaskNodeHook* m_Hook;
  int m_PassDepth = 0;
  // One list per nesting depth; held by pointer so a deeper pass adding one moves none.
  std::vector<std::unique_ptr<std::vector<TaskEntry*>>> m_PassLists;
};
