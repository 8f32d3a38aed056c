/*
 * Keeps children in two lists of heap-allocated entries: new ones go into the added list, and a
 * commit merges them into the settled list, which is sorted by id. Kills, id changes and enabling
 * only write to an entry, so they act at once while the lists keep their shape. Update, Draw,
 * Restore and the start of a new child each run inside a counted pass, and a commit does nothing
 * until that count is back to zero. Draw visits settled children alone, so a new child needs an
 * Update before it shows.
 */
#include "engine/scene/TaskNode.h"

#include <algorithm>

CSceneObject* CNullTaskNodeHook::Create(int) { return nullptr; }

void CNullTaskNodeHook::Destroy(CSceneObject*) {}

CTaskNode::CTaskNode() : m_Hook(&m_NullHook) {}

CTaskNode::~CTaskNode() {
  // Not the virtual KillAll: a derived node has already emptied its own lists.
  _KillAllIn(m_Settled);
  _KillAllIn(m_Added);
  // No pass may be running here: the commit would return early and the owned objects would never
  // reach the hook, which must itself still be alive.
  _Commit();
}

void CTaskNode::Update() {
  // Settles what was added, killed or given a new id since the last update, so that new children
  // already run in this one.
  _Commit();
  {
    CPass pass(*this);
    std::vector<TaskEntry*>& children = pass.Children();
    for (const auto& entry : m_Settled) children.push_back(entry.get());
    // A child may kill or disable a later one: the flags are read when its turn comes.
    for (TaskEntry* entry : children)
      if (!entry->dead && entry->enabled) entry->object->Update();
  }
  // The block above has ended its pass by now; inside it this call would return without settling
  // anything.
  _Commit();
}

void CTaskNode::Draw() {
  CPass pass(*this);
  std::vector<TaskEntry*>& children = pass.Children();
  for (const auto& entry : m_Settled) children.push_back(entry.get());
  for (TaskEntry* entry : children)
    if (!entry->dead && entry->enabled) entry->object->Draw();
}

void CTaskNode::Restore() {
  CPass pass(*this);
  std::vector<TaskEntry*>& children = pass.Children();
  // Entries are gathered by address, which stays valid if a restored child adds another and the
  // added list reallocates.
  for (const TaskEntryList* list : {&m_Settled, &m_Added})
    for (const auto& entry : *list) children.push_back(entry.get());
  for (TaskEntry* entry : children)
    if (!entry->dead) entry->object->Restore();
}

std::vector<TaskEntry*>& CTaskNode::_EnterPass() {
  // Depth grows by one per pass, so one push is enough: the first pass finds no list, makes index
  // 0 and raises the depth to 1; a pass nested in it uses index 1.
  if (m_PassLists.size() <= static_cast<size_t>(m_PassDepth))
    m_PassLists.push_back(std::make_unique<std::vector<TaskEntry*>>());
  std::vector<TaskEntry*>& list = *m_PassLists[static_cast<size_t>(m_PassDepth++)];
  list.clear();
  return list;
}

// Owned children go back to whichever hook is set when they are destroyed, so change hooks only
// once the former hook's children are gone.
void CTaskNode::SetHook(ITaskNodeHook* hook) { m_Hook = hook != nullptr ? hook : &m_NullHook; }

void CTaskNode::Clear() {
  KillAll();
  _Commit();
}

bool CTaskNode::Add(int type, int id) {
  // The killed entry keeps its id until a commit, so two entries may share it for a while; lookups
  // skip the dead one.
  Kill(id);
  std::unique_ptr<TaskEntry> entry = _MakeEntry(type, id);
  if (entry == nullptr) return false;
  _AddAndStart(m_Added, std::move(entry));
  return true;
}

bool CTaskNode::AddObject(CSceneObject* object, int id) {
  Kill(id);
  std::unique_ptr<TaskEntry> entry = _MakeObjectEntry(object, id);
  if (entry == nullptr) return false;
  _AddAndStart(m_Added, std::move(entry));
  return true;
}

void CTaskNode::Kill(int id) {
  _KillIn(m_Settled, id);
  _KillIn(m_Added, id);
}

void CTaskNode::KillAll() {
  _KillAllIn(m_Settled);
  _KillAllIn(m_Added);
}

bool CTaskNode::Exists(int id) const { return _FindLiveInBase(id) != nullptr; }

CSceneObject* CTaskNode::Get(int id) const {
  TaskEntry* entry = _FindLiveInBase(id);
  return entry != nullptr ? entry->object : nullptr;
}

int CTaskNode::GetIdOf(const CSceneObject* object) const {
  for (const TaskEntryList* list : {&m_Settled, &m_Added})
    if (TaskEntry* entry = _FindLive(*list, object)) return entry->id;
  return INT_MAX;
}

void CTaskNode::ChangeId(int id, int newId) {
  // No check is made for a live child already holding newId: lookups would then find the first of
  // the two, and Kill would flag both.
  if (TaskEntry* entry = _FindLiveInBase(id)) {
    entry->idChanged = true;
    entry->pendingId = newId;
    entry->id = newId;
  }
}

void CTaskNode::Enable(int id) {
  if (TaskEntry* entry = _FindLiveInBase(id)) entry->enabled = true;
}

void CTaskNode::Disable(int id) {
  if (TaskEntry* entry = _FindLiveInBase(id)) entry->enabled = false;
}

void CTaskNode::EnableAll() {
  for (TaskEntryList* list : {&m_Settled, &m_Added})
    for (auto& entry : *list)
      if (!entry->dead) entry->enabled = true;
}

void CTaskNode::DisableAll() {
  for (TaskEntryList* list : {&m_Settled, &m_Added})
    for (auto& entry : *list)
      if (!entry->dead) entry->enabled = false;
}

bool CTaskNode::IsEnabled(int id) const {
  TaskEntry* entry = _FindLiveInBase(id);
  return entry != nullptr && entry->enabled;
}

bool CTaskNode::IsEmpty() const { return m_Settled.empty() && m_Added.empty(); }

int CTaskNode::GetCount() const { return static_cast<int>(m_Settled.size() + m_Added.size()); }

int CTaskNode::GetIdAt(int index) const {
  if (index < 0) return INT_MIN;
  size_t at = static_cast<size_t>(index);
  for (const TaskEntryList* list : {&m_Settled, &m_Added}) {
    if (at < list->size()) return (*list)[at]->id;
    // With 3 settled and 2 added children, index 4 becomes 1 here and picks the second added one.
    at -= list->size();
  }
  return INT_MIN;
}

int CTaskNode::GetType(int id) const {
  TaskEntry* entry = _FindLiveInBase(id);
  return entry != nullptr ? entry->type : INT_MAX;
}

TaskEntry* CTaskNode::_FindLive(const TaskEntryList& list, int id) {
  for (const auto& entry : list)
    if (!entry->dead && entry->id == id) return entry.get();
  return nullptr;
}

TaskEntry* CTaskNode::_FindLive(const TaskEntryList& list, const CSceneObject* object) {
  for (const auto& entry : list)
    if (!entry->dead && entry->object == object) return entry.get();
  return nullptr;
}

TaskEntry* CTaskNode::_FindLiveInBase(int id) const {
  TaskEntry* entry = _FindLive(m_Settled, id);
  return entry != nullptr ? entry : _FindLive(m_Added, id);
}

std::unique_ptr<TaskEntry> CTaskNode::_MakeEntry(int type, int id) {
  auto entry = std::make_unique<TaskEntry>();
  entry->id = id;
  entry->type = type;
  entry->owned = true;
  entry->object = m_Hook->Create(type);
  if (entry->object == nullptr) return nullptr;
  return entry;
}

std::unique_ptr<TaskEntry> CTaskNode::_MakeObjectEntry(CSceneObject* object, int id) {
  if (object == nullptr) return nullptr;
  auto entry = std::make_unique<TaskEntry>();
  entry->id = id;
  entry->object = object;
  return entry;
}

void CTaskNode::_AddAndStart(TaskEntryList& list, std::unique_ptr<TaskEntry> entry) {
  // Taken before the move below, which leaves entry null.
  CSceneObject* object = entry->object;
  list.push_back(std::move(entry));
  CPass pass(*this);  // the object must outlive its own Start, whatever it asks of the node
  object->Start();
}

void CTaskNode::_Commit() {
  // Nothing is lost by returning: the flags and pending ids stay in the entries for the next
  // commit outside a pass.
  if (IsInPass()) return;
  TaskEntryList dead;
  _Settle(m_Settled, dead);
  _Settle(m_Added, dead);
  for (auto& entry : m_Added) m_Settled.push_back(std::move(entry));
  m_Added.clear();
  _SortById(m_Settled);
  // Last, with the lists whole again: a destroyed object may still reach the node.
  _Destroy(dead);
}

void CTaskNode::_Settle(TaskEntryList& list, TaskEntryList& dead) {
  for (auto& entry : list) {
    if (entry->idChanged) {
      entry->idChanged = false;
      entry->id = entry->pendingId;
    }
    if (entry->dead) dead.push_back(std::move(entry));
  }
  // Moving a dead entry out left a null pointer in its slot; these are removed here, and the
  // survivors keep their order.
  std::erase(list, nullptr);
}

void CTaskNode::_Destroy(TaskEntryList& dead) {
  for (auto& entry : dead)
    if (entry->owned) m_Hook->Destroy(entry->object);
  dead.clear();
}

void CTaskNode::_SortById(TaskEntryList& list) {
  // Stable, so children with equal ids keep their order, settled before newly added: ids 2, 5
  // followed by an added 2 become 2, 2, 5 with the added one second.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->id < b->id; });
}

void CTaskNode::_KillAllIn(TaskEntryList& list) {
  for (auto& entry : list) entry->dead = true;
}

void CTaskNode::_KillIn(TaskEntryList& list, int id) {
  for (auto& entry : list)
    if (entry->id == id) entry->dead = true;
}
