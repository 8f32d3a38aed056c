/*
 * Reads a script's bytes into a list of owned commands, runs that list through translators, edits
 * it and writes it back in the same layout. Loading goes from file to memory to a bounded parse,
 * and commands join the list through the same append step that the editing methods use. Execution
 * follows nextId through the id lookup, while the next pointer is a shortcut that may be null. The
 * lookup, the largest known id and the current position are shared state: a change to ids or a
 * removal marks the lookup stale, and it is rebuilt before it is next used. Deletions also raise a
 * generation number, which a run compares after each translator call.
 */
#include "game/scenario/script/AdvCommandControl.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/foundation/LoadReport.h"
#include "game/shell/data/RecordStream.h"

namespace {

// The smallest a record can be: four numbers, the arguments, nextId, the links and 33 empty
// strings. A count promising more records than this allows is a damaged file.
constexpr size_t kMinRecordBytes =
    4 * 4 + 4 * CAdvCommand::kArgCount + 4 + 4 * CAdvCommand::kLinkCount + 4 * (1 + CAdvCommand::kArgCount);
// Fresh ids come from above the largest id; from here on there is no room above it.
constexpr uint32_t kLastFreshId = 0xFFFFFFFDu;

// Bounded little-endian reads over the file's bytes: any read past the end fails the whole.
class ScriptReader {
 public:
  ScriptReader(const uint8_t* data, size_t size) : m_Data(data), m_Left(size) {}

  // Compares the count with what is left instead of advancing a pointer first, so a huge count
  // cannot wrap past the check. A failed read consumes nothing. The zero test keeps memcpy away
  // from a null pointer, which an empty buffer may have.
  bool Bytes(void* out, size_t count) {
    if (count > m_Left) return false;
    if (count != 0) std::memcpy(out, m_Data, count);
    m_Data += count;
    m_Left -= count;
    return true;
  }
  bool U32(uint32_t* value) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
             static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  bool I32(int32_t* value) {
    uint32_t u;
    if (!U32(&u)) return false;
    *value = static_cast<int32_t>(u);
    return true;
  }
  // An int32 length counting a final NUL, then that many bytes; the text ends at the first NUL.
  bool String(std::string* text) {
    // The stored length covers the NUL, and the position moves by that full length even when the
    // text stops earlier. Length 4 over 'a', 'b', NUL, 'x' gives "ab" and consumes four bytes;
    // length 0 and length 1 both give an empty text.
    int32_t length;
    if (!I32(&length) || length < 0 || static_cast<size_t>(length) > m_Left) return false;
    const char* bytes = reinterpret_cast<const char*>(m_Data);
    size_t usable = length == 0 ? 0 : static_cast<size_t>(length) - 1;  // the last byte is forced to NUL
    text->assign(bytes, strnlen(bytes, usable));
    m_Data += length;
    m_Left -= static_cast<size_t>(length);
    return true;
  }
  size_t Left() const { return m_Left; }

 private:
  const uint8_t* m_Data;
  size_t m_Left;
};

// Lowest byte first, the order U32 reads back: 0x12345678 goes out as 78 56 34 12.
void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The length includes the NUL, so "abc" is written as 4 and four bytes, and an empty text as 1 and
// a single NUL.
void PutString(std::string& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size() + 1));
  out.append(text);
  out.push_back('\0');
}

}  // namespace

CAdvCommandControl::~CAdvCommandControl() = default;

bool CAdvCommandControl::LoadScript(const char* path) {
  Reset();
  CFile file;
  // Cleared first so that the code read after a failed Open cannot be left over from an earlier
  // call; a code still at success is taken to mean the file is missing.
  SetLastError(ERROR_SUCCESS);
  if (!file.Open(path)) {
    // Said every time: the story skips the script, and the log is where the player looks why.
    const DWORD error = GetLastError();
    const StoredFileState state = error == ERROR_SUCCESS ? StoredFileState::kMissing : ClassifyStoredFile(path, error);
    // Not there as a file, it may still be held back by the archive it would come from.
    const char* archive = state == StoredFileState::kMissing ? DescribeUnreadable(path) : nullptr;
    DebugPrintf("CAdvCommandControl::LoadScript() スクリプトファイルを開けません。%s。<%s>",
                archive != nullptr ? archive : DescribeStoredFileState(state), path != nullptr ? path : "");
    return false;
  }
  const int64_t size = file.GetSize();
  if (!FitsOneBuffer(size, "CAdvCommandControl::LoadScript()", path)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const unsigned int got = size == 0 ? 0 : file.Read(bytes.data(), 1, static_cast<unsigned int>(size));
  // A short read is not reported here: the buffer shrinks to what arrived, and the signature check
  // or the parse then rejects the incomplete script.
  bytes.resize(got);
  return LoadScriptFromMemory(bytes.data(), bytes.size(), path);
}

bool CAdvCommandControl::LoadScriptFromMemory(const uint8_t* data, size_t size, const char* path) {
  Reset();
  if (size < kSignatureSize || std::memcmp(data, kSignature, kSignatureSize) != 0) {
    DebugPrintf("CAdvCommandControl::LoadScript() スクリプトファイルではありません（識別子がありません）。<%s>",
                path != nullptr ? path : "");
    return false;
  }
  if (!_Parse(data + kSignatureSize, size - kSignatureSize)) {
    Reset();
    DebugPrintf("CAdvCommandControl::LoadScript() スクリプトファイルが壊れています。<%s>", path != nullptr ? path : "");
    return false;
  }
  // Without a command of id 1 the load still succeeds, but there is no current command and Execute
  // returns false until JumpToId sets one.
  for (const auto& command : m_Commands)
    if (command->id == CAdvCommand::kStartId) {
      m_Current = command.get();
      break;
    }
  m_FileName = path != nullptr ? path : "";
  return true;
}

bool CAdvCommandControl::_Parse(const uint8_t* data, size_t size) {
  ScriptReader in(data, size);
  uint32_t count;
  // Checked before reserve, so a damaged count cannot ask for a huge allocation. A record takes at
  // least 16 + 128 + 4 + 64 + 132 = 344 bytes, so 1000 bytes left allow a count of 2 at most.
  if (!in.U32(&count) || count > in.Left() / kMinRecordBytes) return false;
  // Records gather in a local list first, so a failure halfway leaves m_Commands untouched.
  std::vector<std::unique_ptr<CAdvCommand>> read;
  read.reserve(count);
  for (uint32_t n = 0; n < count; ++n) {
    auto command = std::make_unique<CAdvCommand>();
    // The field order is that of the file, not of CAdvCommand, and must match SaveScriptToMemory.
    // Once ok is false the remaining reads are short-circuited.
    bool ok = in.U32(&command->id) && in.I32(&command->editorA) && in.I32(&command->editorB) && in.I32(&command->type);
    for (int32_t& arg : command->args) ok = ok && in.I32(&arg);
    ok = ok && in.U32(&command->nextId);
    for (uint32_t& link : command->links) ok = ok && in.U32(&link);
    ok = ok && in.String(&command->name);
    for (std::string& text : command->sargs) ok = ok && in.String(&text);
    if (!ok) return false;
    read.push_back(std::move(command));
  }
  // Records left over after the count are a count that was damaged: the script would play short,
  // or not at all, and say nothing.
  if (in.Left() != 0) return false;
  // Added in file order as the editor would add them: fresh ids for records without one, and
  // the next pointer only towards commands already in the list.
  for (auto& command : read) _Append(std::move(command));
  return true;
}

std::string CAdvCommandControl::SaveScriptToMemory() const {
  // The explicit size keeps the signature's NUL, which the loader compares too.
  std::string out(kSignature, kSignatureSize);
  PutU32(out, static_cast<uint32_t>(m_Commands.size()));
  for (const auto& c : m_Commands) {
    PutU32(out, c->id);
    PutU32(out, static_cast<uint32_t>(c->editorA));
    PutU32(out, static_cast<uint32_t>(c->editorB));
    PutU32(out, static_cast<uint32_t>(c->type));
    for (int32_t arg : c->args) PutU32(out, static_cast<uint32_t>(arg));
    PutU32(out, c->nextId);
    for (uint32_t link : c->links) PutU32(out, link);
    PutString(out, c->name);
    for (const std::string& text : c->sargs) PutString(out, text);
  }
  return out;
}

bool CAdvCommandControl::SaveScript(const char* path) {
  CFile file;
  if (!file.Create(path, true)) return false;
  const std::string bytes = SaveScriptToMemory();
  file.Write(bytes.data(), 1, static_cast<unsigned int>(bytes.size()));
  file.Close();
  m_FileName = path;
  return true;
}

bool CAdvCommandControl::Execute(uint32_t* lastId) {
  if (m_Factory == nullptr || m_Commands.empty() || m_Current == nullptr) return false;
  int run = 0;
  while (m_Current != nullptr) {
    // The count includes the start command and those without a translator. Going over the limit
    // clears the position, so later calls return false until a new one is set.
    if (++run > kMaxCommandsPerExecute) {
      DebugPrintf(
          "CAdvCommandControl::Execute() 一度に実行できるコマンド数(%d)を超えたためスクリプトを終了します。<%s>",
          kMaxCommandsPerExecute, m_FileName.c_str());
      m_Current = nullptr;
      return true;
    }
    CAdvCommand* command = m_Current;
    // This default carries the run past the start command and past a type the factory has no
    // translator for.
    int result = kAdvDoneGoOn;
    if (command->id != CAdvCommand::kStartId) {
      IAdvTranslator* translator = m_Factory->Create(command->type);
      if (translator == nullptr) {
        DebugPrintf("CAdvCommandControl::Execute() IAdvTranslatorFactory::Create()に失敗");
      } else {
        // Taken before the call because the translator may delete the command it is running; after
        // a change, neither command nor its nextId may be read.
        const uint64_t generation = m_Generation;
        result = translator->Execute(command);
        m_Factory->Release(translator);
        // A translator that emptied or reloaded the list has left nothing of this run to follow.
        if (generation != m_Generation) return true;
      }
      if (lastId != nullptr) *lastId = GetCurrentId();
    }
    if (result == kAdvDoneWait || result == kAdvDoneGoOn) {
      // Looked up by nextId because the cached pointer is null for a target that came later in the
      // file. It starts from the command that ran, so a translator that moved the position must
      // return kAdvJumped or its move is overwritten here.
      CAdvCommand* next = FindById(command->nextId);
      m_Current = next;
      if (next == nullptr) return true;  // the script has ended
      if (result == kAdvDoneWait) return true;
    } else if (result != kAdvJumped) {
      return true;  // not done: the same command again next time
    }
  }
  return true;
}

bool CAdvCommandControl::ExecuteAll() {
  uint32_t ignored = 0;
  return Execute(&ignored);
}

CAdvCommand* CAdvCommandControl::JumpToId(uint32_t id) {
  // An unknown id or 0 leaves no current command, which ends a run that jumped there.
  m_Current = FindById(id);
  return m_Current;
}

CAdvCommand* CAdvCommandControl::MoveToNext() {
  // Follows the cached pointer alone, unlike Execute. When that is null the position stays where
  // it was, even if nextId is set.
  if (m_Current == nullptr || m_Current->next == nullptr) return nullptr;
  m_Current = m_Current->next;
  return m_Current;
}

uint32_t CAdvCommandControl::GetNextIdOf(uint32_t id) {
  CAdvCommand* command = FindById(id);
  return command != nullptr ? command->nextId : 0;
}

uint32_t CAdvCommandControl::GetLinkOf(int i, uint32_t id) {
  CAdvCommand* command = FindById(id);
  if (command == nullptr || i < 0 || i >= CAdvCommand::kLinkCount) return 0;
  return command->links[static_cast<size_t>(i)];
}

CAdvCommand* CAdvCommandControl::_FindSlow(uint32_t id) {
  if (id == CAdvCommand::kNoId) return nullptr;
  if (m_IndexStale) _Reindex();
  // Both places must be tried. With one command the table takes ids below 4100, so id 5000 goes to
  // the map; it stays there after the list has grown enough for the table to accept 5000.
  if (id < m_DenseIndex.size() && m_DenseIndex[id] != nullptr) return m_DenseIndex[id];
  if (m_Index.empty()) return nullptr;
  auto found = m_Index.find(id);
  return found != m_Index.end() ? found->second : nullptr;
}

void CAdvCommandControl::_IndexAdd(uint32_t id, CAdvCommand* command) {
  // Call this only while the index is not stale: FindById would otherwise start a rebuild, which
  // calls back into this method.
  if (id == CAdvCommand::kNoId || FindById(id) != nullptr) return;  // the first holder keeps it
  // Scripts number their commands from 1 up: ids up to a few times the count go in the table.
  const size_t denseLimit = 4 * m_Commands.size() + 4096;
  if (id < denseLimit) {
    if (id >= m_DenseIndex.size()) m_DenseIndex.resize(static_cast<size_t>(id) + 1, nullptr);
    m_DenseIndex[id] = command;
  } else {
    m_Index.emplace(id, command);
  }
}

// Gives an id only to a command that has none. The command should belong to this list, since the
// index keeps its pointer without owning it. Returns 0 for null or when no id is free.
uint32_t CAdvCommandControl::AssignId(CAdvCommand* command) {
  if (command == nullptr) return 0;
  if (command->id == CAdvCommand::kNoId) {
    command->id = NewId();
    if (command->id == CAdvCommand::kNoId) return 0;
    m_MaxId = std::max(m_MaxId, command->id);
    if (!m_IndexStale) _IndexAdd(command->id, command);
  }
  return command->id;
}

uint32_t CAdvCommandControl::NewId() {
  if (m_IndexStale) _Reindex();
  // The floor of 2 makes 3 the first fresh id, so 1 stays for the start command. Nothing is
  // reserved: until the caller stores the id and raises m_MaxId, another call gives the same one.
  const uint32_t largest = std::max<uint32_t>(m_MaxId, 2);
  if (largest < kLastFreshId) return largest + 1;
  // No room above the largest id: the lowest id from 3 up that no command holds.
  std::vector<uint32_t> ids;
  ids.reserve(m_Commands.size());
  for (const auto& c : m_Commands) ids.push_back(c->id);
  std::sort(ids.begin(), ids.end());
  uint32_t candidate = 3;
  // Walks the sorted ids to the first gap: 1, 3, 3, 4, 7 moves the candidate from 3 to 4 to 5,
  // then stops at 7 and gives 5. Duplicates fall below the candidate and are skipped.
  for (uint32_t id : ids) {
    if (id < candidate) continue;
    if (id > candidate) break;
    ++candidate;
  }
  return candidate <= kLastFreshId ? candidate : CAdvCommand::kNoId;
}

CAdvCommand* CAdvCommandControl::GetCommandAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Commands.size()) return nullptr;
  return m_Commands[static_cast<size_t>(index)].get();
}

void CAdvCommandControl::_Append(std::unique_ptr<CAdvCommand> command) {
  // The pointer is resolved among the commands already there, before this one joins.
  command->next = FindById(command->nextId);
  if (command->id == CAdvCommand::kNoId) command->id = NewId();
  // Kept because the move empties the unique_ptr while the command itself stays at the same
  // address.
  CAdvCommand* added = command.get();
  m_Commands.push_back(std::move(command));
  m_MaxId = std::max(m_MaxId, added->id);
  if (!m_IndexStale) _IndexAdd(added->id, added);
}

// A nonzero id is kept even if another command holds it; lookups then still find the earlier one.
// The copied next pointer is replaced by one resolved in this list.
uint32_t CAdvCommandControl::AddCommand(const CAdvCommand& command) {
  auto copy = std::make_unique<CAdvCommand>(command);
  CAdvCommand* added = copy.get();
  _Append(std::move(copy));
  return added->id;
}

uint32_t CAdvCommandControl::AddStartCommand(const CAdvCommand& command) {
  // Frees id 1 by renumbering its holders. A nextId or link that names 1 is left alone and so
  // comes to mean the new start command.
  for (const auto& c : m_Commands)
    if (c->id == CAdvCommand::kStartId) {
      c->id = NewId();
      m_MaxId = std::max(m_MaxId, c->id);
      m_IndexStale = true;
    }
  auto copy = std::make_unique<CAdvCommand>(command);
  copy->id = CAdvCommand::kStartId;
  _Append(std::move(copy));
  return CAdvCommand::kStartId;
}

void CAdvCommandControl::Remove(CAdvCommand* command) {
  // Searching by address also turns away null and commands this list does not own, before anything
  // is read through the pointer.
  auto at = std::find_if(m_Commands.begin(), m_Commands.end(), [command](const auto& c) { return c.get() == command; });
  if (command == nullptr || at == m_Commands.end()) return;
  // References must go before the erase, which destroys the command and the id compared here. Ids
  // are cleared by value, cached pointers by address.
  for (const auto& c : m_Commands) {
    if (command->id != CAdvCommand::kNoId) {
      if (c->nextId == command->id) c->nextId = 0;
      for (uint32_t& link : c->links)
        if (link == command->id) link = 0;
    }
    if (c->next == command) c->next = nullptr;
  }
  if (m_Current == command) m_Current = nullptr;
  m_Commands.erase(at);
  m_IndexStale = true;
  ++m_Generation;
}

void CAdvCommandControl::LinkTo(CAdvCommand* from, CAdvCommand* to) {
  if (from == nullptr) return;
  from->next = to;
  // A null target gives id 0, so the script ends after this command; a target without an id
  // receives one here.
  from->nextId = AssignId(to);
}

void CAdvCommandControl::LinkById(uint32_t id, uint32_t nextId) {
  CAdvCommand* command = FindById(id);
  if (command == nullptr) return;
  // Stored even when no command has that id yet. The pointer is then null, but Execute finds the
  // target once it has been added.
  command->nextId = nextId;
  command->next = FindById(nextId);
}

void CAdvCommandControl::UnlinkById(uint32_t id) { ClearNextOf(FindById(id)); }

void CAdvCommandControl::SetLinkTo(int i, CAdvCommand* from, CAdvCommand* to) {
  if (from == nullptr || i < 0 || i >= CAdvCommand::kLinkCount) return;
  // Links hold ids without a cached pointer; a null target stores 0 and so clears the link.
  from->links[static_cast<size_t>(i)] = AssignId(to);
}

void CAdvCommandControl::SetLinkById(int i, uint32_t id, uint32_t value) {
  CAdvCommand* command = FindById(id);
  if (command == nullptr || i < 0 || i >= CAdvCommand::kLinkCount) return;
  command->links[static_cast<size_t>(i)] = value;
}

void CAdvCommandControl::ClearNextOf(CAdvCommand* command) {
  if (command == nullptr) return;
  command->nextId = 0;
  command->next = nullptr;
}

void CAdvCommandControl::ClearLinkOf(int i, CAdvCommand* command) {
  if (command == nullptr || i < 0 || i >= CAdvCommand::kLinkCount) return;
  command->links[static_cast<size_t>(i)] = 0;
}

void CAdvCommandControl::Clear() {
  m_Commands.clear();
  m_Current = nullptr;
  m_DenseIndex.clear();
  m_Index.clear();
  m_IndexStale = false;
  m_MaxId = 0;
  // Raised, never set back to 0, so a run in progress can tell that its list was emptied, even if
  // it was filled again.
  ++m_Generation;
}

void CAdvCommandControl::Reset() {
  Clear();
  m_FileName.clear();
}

void CAdvCommandControl::_Reindex() {
  m_DenseIndex.clear();
  m_Index.clear();
  m_MaxId = 0;
  // Must be cleared before the loop, as _IndexAdd looks ids up and would otherwise start this
  // rebuild again without end.
  m_IndexStale = false;
  for (const auto& c : m_Commands) {
    _IndexAdd(c->id, c.get());
    // The maximum is counted anew, so a removed top id can return: with 1, 3 and 4, removing 4
    // makes NewId give 4 again.
    m_MaxId = std::max(m_MaxId, c->id);
  }
}
