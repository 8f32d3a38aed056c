/*
 * Keeps a node's children through full-screen transitions, adding three lists to the settled and
 * added ones of the base: entering, leaving and outgoing. Enter and Leave just sort children into
 * these lists, and Suspend and Resume note requests; StartTransition turns leaving children into
 * outgoing ones and puts the requests into force, and FinishTransition kills the outgoing, settles
 * the entering and fixes the enabled flags. Until a transition starts, entering children are
 * neither updated nor drawn and leaving ones still are. Dead entries stay in their lists until
 * _Purge runs outside a pass.
 */
#include "engine/scene/SceneNode.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<int32_t>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void MoveAll(TaskEntryList& from, TaskEntryList& to) {
  for (auto& entry : from) to.push_back(std::move(entry));
  // The moved-from pointers are null and must not stay behind, since the walks over these lists
  // dereference what they find.
  from.clear();
}

}  // namespace

CSceneNode::CSceneNode()
    : CSceneNode(std::make_unique<CTransitionPlayer>(), std::make_unique<CScreenQuakeHolder>()) {}

CSceneNode::CSceneNode(std::unique_ptr<ITransitionPlayer> player,
                       std::unique_ptr<CScreenQuakeHolder> quake)
    : m_Player(std::move(player)),
      m_Quake(std::move(quake)),
      m_Progress(std::make_unique<CLinearInterpolator>()) {}

CSceneNode::~CSceneNode() {
  // The children in the transition lists go first, while the player, the progress and the quake
  // they may be shown through still exist.
  KillAll();
  _Purge();
  m_Player.reset();
  m_Progress.reset();
  m_Quake.reset();
  // The base destroys the settled and added children.
}

// Tells who runs during a transition, before the enabled flags have changed: a child being
// suspended is already out though still enabled, and one being resumed is already in though still
// disabled.
bool CSceneNode::_TakesPart(const TaskEntry& entry) const {
  if (entry.dead || Contains(m_Suspended, entry.id)) return false;
  return entry.enabled || Contains(m_Resumed, entry.id);
}

void CSceneNode::_UpdateEach(std::initializer_list<TaskEntryList*> lists, bool running) {
  // The pass makes _Purge hold back, so the raw pointers collected here stay valid even if an
  // update kills a child or moves it to another list.
  CPass pass(*this);
  std::vector<TaskEntry*>& children = pass.Children();
  for (const TaskEntryList* list : lists)
    for (const auto& entry : *list) children.push_back(entry.get());
  // Read when each child's turn comes: an earlier one may kill or disable it.
  for (TaskEntry* entry : children)
    if (running ? _TakesPart(*entry) : _Shown(*entry)) entry->object->Update();
}

// Draws the chosen children of several lists as one sequence in id order; children with equal ids
// keep the order of the lists.
void CSceneNode::_DrawSorted(std::initializer_list<TaskEntryList*> lists, bool running) {
  CPass pass(*this);
  std::vector<TaskEntry*>& children = pass.Children();
  for (const TaskEntryList* list : lists)
    for (const auto& entry : *list)
      if (running ? _TakesPart(*entry) : _Shown(*entry)) children.push_back(entry.get());
  std::stable_sort(children.begin(), children.end(),
                   [](const TaskEntry* a, const TaskEntry* b) { return a->id < b->id; });
  size_t first = 0;
  // Searches from the top for the last child that hides what lies below it and starts drawing
  // there: with ids 1, 3 and 5 and 3 hiding, 3 and 5 are drawn. Position 0 needs no test, being
  // the start anyway.
  for (size_t i = children.size(); i-- > 1;)
    if (!children[i]->dead && _HidesEarlierDraws(*children[i]->object)) {
      first = i;
      break;
    }
  // Death is checked again at each turn, because an earlier Draw may have killed a later child.
  for (size_t i = first; i < children.size(); ++i)
    if (!children[i]->dead) children[i]->object->Draw();
}

bool CSceneNode::_HidesEarlierDraws(CSceneObject&) { return false; }

// Children on their way out are updated before the settled ones, with a commit after each group.
// Entering children join in only during a transition.
void CSceneNode::Update() {
  m_Quake->Step();
  _Purge();
  if (!m_Busy) {
    _UpdateEach({&m_Outgoing, &m_Leaving}, false);
    _Commit();
    _UpdateEach({&m_Settled}, false);
  } else {
    _UpdateEach({&m_Outgoing, &m_Leaving, &m_Entering}, true);
    _Commit();
    _UpdateEach({&m_Settled}, true);
  }
  _Commit();
  // Purged before the progress moves on, so outgoing children killed by a finish below stay in
  // their list as dead entries until the next purge.
  _Purge();
  if (m_Busy) {
    // Stepped after the updates, so the update that reaches the end finishes the transition
    // before its frame is drawn: progress 0 and 1024 are never shown.
    m_Progress->Next();
    if (m_Progress->IsAtEnd()) FinishTransition();
  }
}

// Without a transition the children are drawn straight; with one they are drawn twice, as an old
// and a new picture which the player then mixes by progress. The quake's capture encloses both
// ways, so it acts on the finished picture.
void CSceneNode::Draw() {
  m_Quake->BeginCapture();
  if (!m_Busy) {
    _DrawSorted({&m_Settled, &m_Outgoing, &m_Leaving}, false);
  } else {
    m_Player->BeginCaptureOld();
    // The old picture goes by the enabled flags as they still stand, so a child being suspended is
    // in it and one being resumed is not.
    _DrawSorted({&m_Settled, &m_Outgoing}, false);
    m_Player->EndCaptureOld();
    m_Player->BeginCaptureNew();
    // The new picture goes by _TakesPart, which reverses that: the resumed child is in and the
    // suspended one is out.
    _DrawSorted({&m_Settled, &m_Entering}, true);
    m_Player->EndCaptureNew();
    m_Player->Draw(m_Progress->GetValue());
  }
  m_Quake->EndCapture();
  m_Quake->Draw();
}

// Reaches the live children of all five lists, disabled and entering ones included, since they may
// be shown later and need their device resources then.
void CSceneNode::Restore() {
  CPass pass(*this);
  std::vector<TaskEntry*>& children = pass.Children();
  for (const TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving, &m_Settled, &m_Added})
    for (const auto& entry : *list) children.push_back(entry.get());
  for (TaskEntry* entry : children)
    if (!entry->dead) entry->object->Restore();
}

// During a pass the purge does nothing, and the killed children wait for a later one.
void CSceneNode::Clear() {
  KillAll();
  _Purge();
}

void CSceneNode::Kill(int id) {
  CTaskNode::Kill(id);
  for (TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving}) _KillIn(*list, id);
}

void CSceneNode::KillAll() {
  CTaskNode::KillAll();
  for (TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving}) _KillAllIn(*list);
}

TaskEntry* CSceneNode::_FindLiveInTransition(int id) const {
  for (const TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving})
    if (TaskEntry* entry = _FindLive(*list, id)) return entry;
  return nullptr;
}

// The base's children are searched first, so a settled child is found before one in transition
// with the same id.
TaskEntry* CSceneNode::_FindLiveAnywhere(int id) const {
  TaskEntry* entry = _FindLiveInBase(id);
  return entry != nullptr ? entry : _FindLiveInTransition(id);
}

bool CSceneNode::Exists(int id) const { return _FindLiveAnywhere(id) != nullptr; }

CSceneObject* CSceneNode::Get(int id) const {
  TaskEntry* entry = _FindLiveAnywhere(id);
  return entry != nullptr ? entry->object : nullptr;
}

// 0 means no live child, but a child of type 0 answers the same; Exists tells them apart.
int CSceneNode::GetType(int id) const {
  TaskEntry* entry = _FindLiveAnywhere(id);
  return entry != nullptr ? entry->type : 0;
}

int CSceneNode::GetIdOf(const CSceneObject* object) const {
  for (const TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving, &m_Settled, &m_Added})
    if (TaskEntry* entry = _FindLive(*list, object)) return entry->id;
  return INT_MAX;
}

void CSceneNode::ChangeId(int id, int newId) {
  CTaskNode::ChangeId(id, newId);
  // A child in transition answers to the new id at once, though its list is not sorted again until
  // the next purge.
  if (TaskEntry* entry = _FindLiveInTransition(id)) {
    entry->idChanged = true;
    entry->pendingId = newId;
    entry->id = newId;
  }
}

void CSceneNode::Enable(int id) {
  CTaskNode::Enable(id);
  if (TaskEntry* entry = _FindLiveInTransition(id)) {
    entry->enabled = true;
    // Pending requests are dropped, or the end of the transition would overwrite the flag just
    // set.
    _ForgetRequests(id);
  }
}

void CSceneNode::Disable(int id) {
  CTaskNode::Disable(id);
  if (TaskEntry* entry = _FindLiveInTransition(id)) {
    entry->enabled = false;
    _ForgetRequests(id);
  }
}

void CSceneNode::EnableAll() {
  CTaskNode::EnableAll();
  for (TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving})
    for (auto& entry : *list)
      if (!entry->dead) entry->enabled = true;
  _ForgetAllRequests();
}

void CSceneNode::DisableAll() {
  CTaskNode::DisableAll();
  for (TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving})
    for (auto& entry : *list)
      if (!entry->dead) entry->enabled = false;
  _ForgetAllRequests();
}

// Dead entries count too, so the node is not empty until a purge has removed them.
bool CSceneNode::IsEmpty() const {
  return CTaskNode::IsEmpty() && m_Entering.empty() && m_Outgoing.empty() && m_Leaving.empty();
}

int CSceneNode::GetCount() const {
  return CTaskNode::GetCount() +
         static_cast<int>(m_Entering.size() + m_Outgoing.size() + m_Leaving.size());
}

// Treats the five lists as one: with two settled children and one added, index 3 is the first
// entering one. A negative index or one past the end gives INT_MIN.
int CSceneNode::GetIdAt(int index) const {
  if (index < 0) return INT_MIN;
  size_t at = static_cast<size_t>(index);
  for (const TaskEntryList* list : {&m_Settled, &m_Added, &m_Entering, &m_Outgoing, &m_Leaving}) {
    if (at < list->size()) return (*list)[at]->id;
    at -= list->size();
  }
  return INT_MIN;
}

bool CSceneNode::EnterObject(CSceneObject* object, int id) {
  Kill(id);
  std::unique_ptr<TaskEntry> entry = _MakeObjectEntry(object, id);
  if (entry == nullptr) return false;
  _AddAndStart(m_Entering, std::move(entry));
  return true;
}

bool CSceneNode::Enter(int type, int id) {
  // The old holder of the id is killed before the new entry is made, so it is gone even when this
  // returns false.
  Kill(id);
  std::unique_ptr<TaskEntry> entry = _MakeEntry(type, id);
  if (entry == nullptr) return false;
  _AddAndStart(m_Entering, std::move(entry));
  return true;
}

bool CSceneNode::EnterInPlaceOf(int type, int id, int outgoing, bool suspend) {
  // Made before anything else is touched, unlike in Enter: if no entry can be made, the outgoing
  // child carries on unchanged.
  std::unique_ptr<TaskEntry> entry = _MakeEntry(type, id);
  if (entry == nullptr) return false;
  if (suspend)
    Suspend(outgoing);
  else
    Leave(outgoing);
  // Comes before the new entry is added, which it would otherwise kill. When id and outgoing are
  // the same, it also kills the child that has just been left.
  Kill(id);
  _AddAndStart(m_Entering, std::move(entry));
  return true;
}

void CSceneNode::Leave(int id) {
  for (TaskEntryList* list : {&m_Settled, &m_Added}) {
    auto found = std::find_if(list->begin(), list->end(),
                              [id](const auto& entry) { return !entry->dead && entry->id == id; });
    if (found != list->end()) {
      // Just the owning pointer moves; the entry keeps its address, so a running pass can go on
      // using it.
      m_Leaving.push_back(std::move(*found));
      list->erase(found);
      return;
    }
  }
  // An entering child is not led out by a transition: it is marked dead, and a purge destroys it.
  auto found = std::find_if(m_Entering.begin(), m_Entering.end(),
                            [id](const auto& entry) { return !entry->dead && entry->id == id; });
  if (found != m_Entering.end()) {
    (*found)->dead = true;
    m_Leaving.push_back(std::move(*found));
    m_Entering.erase(found);
  }
}

void CSceneNode::LeaveAll() {
  MoveAll(m_Settled, m_Leaving);
  MoveAll(m_Added, m_Leaving);
}

// The later request wins: Suspend(4) followed by Resume(4) leaves only the resume. Neither has an
// effect before the next StartTransition.
void CSceneNode::Resume(int id) {
  std::erase(m_SuspendRequests, id);
  if (!Contains(m_ResumeRequests, id)) m_ResumeRequests.push_back(id);
}

void CSceneNode::Suspend(int id) {
  std::erase(m_ResumeRequests, id);
  if (!Contains(m_SuspendRequests, id)) m_SuspendRequests.push_back(id);
}

bool CSceneNode::StartTransition(int transitionId, int frames) {
  // A running transition is completed first, so its outgoing children are killed before the
  // leaving ones move into the same list.
  if (m_Busy) FinishTransition();
  MoveAll(m_Leaving, m_Outgoing);
  m_Resumed.insert(m_Resumed.end(), m_ResumeRequests.begin(), m_ResumeRequests.end());
  m_Suspended.insert(m_Suspended.end(), m_SuspendRequests.begin(), m_SuspendRequests.end());
  m_ResumeRequests.clear();
  m_SuspendRequests.clear();
  m_Busy = true;
  m_Progress->Set(0, 1024, frames);
  // If the player cannot make the transition, the change still takes place, at once and without a
  // picture. m_Busy has to be set by then, because FinishTransition does nothing without it; the
  // player's Release is called in this case too.
  if (!m_Player->Create(transitionId)) {
    FinishTransition();
    return false;
  }
  return true;
}

void CSceneNode::FinishTransition() {
  if (!m_Busy) return;
  _KillAllIn(m_Outgoing);
  MoveAll(m_Entering, m_Settled);
  // Here the resume and suspend requests become lasting enabled flags; an id whose child has died
  // meanwhile is passed over.
  for (int id : m_Resumed)
    if (TaskEntry* entry = _FindLiveAnywhere(id)) entry->enabled = true;
  m_Resumed.clear();
  for (int id : m_Suspended)
    if (TaskEntry* entry = _FindLiveAnywhere(id)) entry->enabled = false;
  m_Suspended.clear();
  m_Player->Release();
  m_Busy = false;
}

bool CSceneNode::StartQuake(int mode) { return m_Quake->Start(mode); }
void CSceneNode::StopQuake(bool afterSwing) { m_Quake->Stop(afterSwing); }
bool CSceneNode::IsQuakeActive() const { return m_Quake->IsRunning(); }
void CSceneNode::SetQuakeBypass(bool flag) { m_Quake->SetDisabled(flag); }
bool CSceneNode::IsQuakeBypassed() const { return m_Quake->IsDisabled(); }

void CSceneNode::_Purge() {
  // A pass holds raw pointers to entries, so nothing may be destroyed while one runs.
  if (IsInPass()) return;
  TaskEntryList dead;
  for (TaskEntryList* list : {&m_Entering, &m_Outgoing, &m_Leaving}) {
    _Settle(*list, dead);
    _SortById(*list);
  }
  // Destroyed after the walk over the three lists, so whatever a child's destruction sets off does
  // not meet a list half sorted out.
  _Destroy(dead);
}

// Clears the id from the requests still waiting and from those the running transition has taken
// over.
void CSceneNode::_ForgetRequests(int id) {
  for (Ids* ids : {&m_Resumed, &m_Suspended, &m_ResumeRequests, &m_SuspendRequests})
    std::erase(*ids, id);
}

void CSceneNode::_ForgetAllRequests() {
  for (Ids* ids : {&m_Resumed, &m_Suspended, &m_ResumeRequests, &m_SuspendRequests}) ids->clear();
}
