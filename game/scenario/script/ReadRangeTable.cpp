/*
 * Records read command ids as closed ranges per script, and loads and saves them as one counted
 * payload. SetRead finds or makes the script's entry, then _Add grows or joins ranges and _Remove
 * shrinks or splits them, so long runs of commands stay one range. A file that did not read whole
 * sets m_KeepAside in Load, and Save must move that file away before it writes.
 */
#include "game/scenario/script/ReadRangeTable.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/RecordStream.h"

namespace {

// In uint32_t, kTop + 1 is 0, so without the guard in Follows id 0 would seem to come after the
// top id.
constexpr uint32_t kTop = 0xFFFFFFFFu;

// The +1 and -1 steps never wrap: a range never runs from the top id round to 0.
bool Follows(uint32_t after, uint32_t before) { return before != kTop && after == before + 1; }

}  // namespace

CReadRangeTable::~CReadRangeTable() = default;

bool CReadRangeTable::Load(const char* path) {
  // Cleared before the file is tried, so a failed load leaves no marks from an earlier one.
  Clear();
  m_KeepAside = false;
  CRecordStream stream(false);
  if (!stream.LoadFromFile(path)) {
    if (stream.WasMissing()) return false;
    // Years of read marks may be in it: it is kept aside before the table is first written.
    DebugPrintf("CReadRangeTable::Load() 既読データが読み込めないため空にします。<%s> %s", path,
                DescribeStoredFileState(stream.GetFailure()));
    return false;
  }
  LoadPayload(stream);
  if (!stream.IsWhole()) {
    // What did read is kept; the file itself goes aside at the first write, as it may hold more.
    DebugPrintf("CReadRangeTable::Load() 既読データの一部が読めません。<%s>[%u/%ubyte]", path,
                static_cast<unsigned>(stream.GetPosition()), static_cast<unsigned>(stream.GetBuffer().size()));
    m_KeepAside = true;
  }
  return true;
}

bool CReadRangeTable::Save(const char* path) {
  CSerialStream stream(true);
  StorePayload(stream);
  // If the old file cannot be moved, nothing is written and m_KeepAside stays set, so the next
  // Save tries again.
  if (m_KeepAside ? !SetFileAside(path, "CReadRangeTable::Save()")
                  : !KeepUnreadableFileAside(path, "CReadRangeTable::Save()"))
    return false;
  // Cleared once the damaged file is away, or the next Save would put aside the file written here.
  m_KeepAside = false;
  return stream.SaveToFile(path);
}

void CReadRangeTable::LoadPayload(CSerialStream& stream) {
  Clear();
  stream.SetDirection(false);
  int entries = 0;
  // Each entry takes at least its path length and its range count, each range two words.
  stream.SerializeCount(entries, 8);
  m_Entries.reserve(static_cast<size_t>(entries));
  for (int e = 0; e < entries; ++e) {
    auto entry = std::make_unique<ReadRangeEntry>();
    stream.Serialize(entry->path);
    int ranges = 0;
    stream.SerializeCount(ranges, 8);
    entry->ranges.reserve(static_cast<size_t>(ranges));
    for (int r = 0; r < ranges; ++r) {
      ReadRange range{};
      stream.Serialize(range.first);
      stream.Serialize(range.last);
      entry->ranges.push_back(range);
    }
    m_Entries.push_back(std::move(entry));
  }
}

// Must write in the order LoadPayload reads: entry count, then per entry its path, range count and
// first/last pairs.
void CReadRangeTable::StorePayload(CSerialStream& stream) {
  stream.SetDirection(true);
  unsigned int entries = static_cast<unsigned int>(m_Entries.size());
  stream.Serialize(entries);
  for (const auto& entry : m_Entries) {
    stream.Serialize(entry->path);
    unsigned int ranges = static_cast<unsigned int>(entry->ranges.size());
    stream.Serialize(ranges);
    for (ReadRange range : entry->ranges) {
      stream.Serialize(range.first);
      stream.Serialize(range.last);
    }
  }
}

// The first match wins. The entry is held by pointer, so the result stays valid while other
// entries are added, until Clear or a load.
ReadRangeEntry* CReadRangeTable::FindEntry(const std::string& path) {
  for (const auto& entry : m_Entries)
    if (entry->path == path) return entry.get();
  return nullptr;
}

bool CReadRangeTable::IsRead(const std::string& path, uint32_t id) {
  const ReadRangeEntry* entry = FindEntry(path);
  if (entry == nullptr) return false;
  return std::any_of(entry->ranges.begin(), entry->ranges.end(),
                     [id](const ReadRange& r) { return r.first <= id && id <= r.last; });
}

// The end mark is an id of its own: reading all commands one by one does not set it.
bool CReadRangeTable::IsScriptRead(const std::string& path) { return IsRead(path, kWholeScriptId); }

void CReadRangeTable::SetRead(const std::string& path, uint32_t id, bool read) {
  ReadRangeEntry* entry = FindEntry(path);
  if (entry == nullptr) {
    // Unmarking an unknown script makes no entry, so HasEntry stays false for it. An entry whose
    // last range is removed does stay.
    if (!read) return;
    m_Entries.push_back(std::make_unique<ReadRangeEntry>());
    entry = m_Entries.back().get();
    entry->path = path;
  }
  if (read)
    _Add(*entry, id);
  else
    _Remove(*entry, id);
}

// Grows a range that touches the id, or starts a new one. With [1,4] and [6,10], adding 5 makes
// the first [1,5]; the second then begins just after it, takes over its start and becomes [1,10],
// and the first is erased.
void CReadRangeTable::_Add(ReadRangeEntry& entry, uint32_t id) {
  std::vector<ReadRange>& ranges = entry.ranges;
  for (size_t e = 0; e < ranges.size(); ++e) {
    ReadRange& range = ranges[e];
    if (range.first <= id && id <= range.last) return;
    if (Follows(range.first, id)) {
      range.first = id;
      // One merge at most: the first range ending at or just before the new first takes it in.
      for (size_t g = 0; g < ranges.size(); ++g) {
        if (g == e) continue;
        // Equality matters too: with [5,6] before [3,4], id 4 grows the first to [4,6] before the
        // second is looked at, and the two now share 4.
        if (ranges[g].last == ranges[e].first || Follows(ranges[e].first, ranges[g].last)) {
          ranges[g].last = ranges[e].last;
          ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(e));
          return;
        }
      }
      return;
    }
    if (Follows(id, range.last)) {
      range.last = id;
      for (size_t g = 0; g < ranges.size(); ++g) {
        if (g == e) continue;
        if (ranges[g].first == ranges[e].last || Follows(ranges[g].first, ranges[e].last)) {
          ranges[g].first = ranges[e].first;
          ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(e));
          return;
        }
      }
      return;
    }
  }
  ranges.push_back({id, id});
}

// Removing 5 from [3,9] leaves [3,4] and appends [6,9]. The single-id and edge cases come first,
// so in the split id lies strictly inside and neither id - 1 nor id + 1 can wrap.
void CReadRangeTable::_Remove(ReadRangeEntry& entry, uint32_t id) {
  std::vector<ReadRange>& ranges = entry.ranges;
  auto at =
      std::find_if(ranges.begin(), ranges.end(), [id](const ReadRange& r) { return r.first <= id && id <= r.last; });
  if (at == ranges.end()) return;
  if (at->first == id && at->last == id) {
    ranges.erase(at);
  } else if (at->first == id) {
    at->first = id + 1;
  } else if (at->last == id) {
    at->last = id - 1;
  } else {
    const uint32_t last = at->last;
    at->last = id - 1;
    ranges.push_back({id + 1, last});  // may move the list: `at` is not used again
  }
}
