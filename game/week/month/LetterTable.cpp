/*
 * Reads the letter rows from a CSV file or a memory block and finds them again by key, with a
 * plain walk through the records. Both loaders empty the table first and then share one parser,
 * which drops a bad row and goes on with the next. The run's table is built under a lock on first
 * use. Pointers from Find lead into the record vector, so a later load makes them invalid.
 */
#include "game/week/month/LetterTable.h"

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "game/shell/data/GameHelpers.h"

namespace {

constexpr int kFieldCount = 3;

// A voice name stays a file below voice\: no drive, no root, no parent folder, nothing the
// file system would read as a device or a wildcard.
bool IsPlainVoiceName(const std::string& name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
  if (name.find("..") != std::string::npos) return false;
  for (size_t i = 0, n = 0; i < name.size(); i += n) {
    // Steps by character, not byte: the second byte of a Shift-JIS pair can be 0x7C, which on its
    // own would be refused as '|'.
    n = SjisCharLength(name, i);
    const auto byte = static_cast<unsigned char>(name[i]);
    if (n == 2) continue;
    if (byte < 0x20 || byte == 0x7F) return false;
    switch (byte) {
      case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

CLetterTable::~CLetterTable() = default;

CLetterTable& CLetterTable::GetInstance() {
  // The shared singleton lock is held only while this table's own lock is created; the file is
  // then loaded under the own lock.
  static CCriticalSection* s_section = [] {
    CCriticalLock guard(&GetSingletonLock());
    return new CCriticalSection;  // left to the process: the table may be asked for up to its exit
  }();
  CCriticalLock own(s_section);
  static CLetterTable s_table;
  // The static makes the load run once. Its result is dropped, so a missing file leaves an empty
  // table that is not tried again.
  static const bool s_loaded = s_table.Load("cfg\\letter.csv") || true;
  (void)s_loaded;
  return s_table;
}

bool CLetterTable::SplitVoices(const std::string& cell, std::vector<std::string>* voices) {
  voices->clear();
  std::string name;
  auto close = [&] {
    if (!IsPlainVoiceName(name)) return false;
    voices->push_back(MakePath(name, "voice", "ogg"));
    name.clear();
    return true;
  };
  for (size_t i = 0, n = 0; i < cell.size(); i += n) {
    n = SjisCharLength(cell, i);
    const char c = cell[i];
    if (n == 2) {
      name.append(cell, i, 2);
      continue;
    }
    if (c == '/') {
      if (!close()) return false;
      continue;
    }
    name += c;
  }
  // The last name has no slash after it and is closed here. On false the list may already hold
  // earlier names; _Parse discards the whole record then.
  return close();
}

bool CLetterTable::Load(const char* path) {
  m_Records.clear();
  CCsvReader reader;
  if (!reader.LoadFile(path)) return false;
  _Parse(reader);
  return true;
}

bool CLetterTable::LoadMemory(const void* data, uint32_t size) {
  m_Records.clear();
  CCsvReader reader;
  if (!reader.LoadMemory(data, size)) return false;
  _Parse(reader);
  return true;
}

void CLetterTable::_Parse(CCsvReader& reader) {
  reader.SetSpaceSeparates(false);
  reader.SetCommaSeparates(true);
  // Without collapsing, an empty cell keeps its column: "key,,a" still has three fields, with an
  // empty picture.
  reader.SetCollapseSpaces(false);
  reader.SetCollapseCommas(false);
  std::string f[kFieldCount];
  while (reader.ReadFields(kFieldCount, f)) {
    const int row = reader.GetReadCount();
    if (reader.GetLastFieldCount() < kFieldCount) {
      DebugPrintf("CLetterTable::Load() %d件目: 項目が足りないため読み飛ばします", row);
      continue;
    }
    if (f[0].size() > kMaxKeyBytes) {
      DebugPrintf("CLetterTable::Load() %d件目: キーが長すぎるため読み飛ばします", row);
      continue;
    }
    LetterRecord record;
    if (!SplitVoices(f[2], &record.voices)) {
      DebugPrintf("CLetterTable::Load() %d件目: 音声の指定が正しくないため読み飛ばします", row);
      continue;
    }
    record.key = f[0];
    record.picture = f[1];
    m_Records.push_back(std::move(record));
  }
}

const LetterRecord* CLetterTable::Find(const std::string& key) const {
  for (const LetterRecord& record : m_Records)
    if (record.key == key) return &record;
  return nullptr;
}
