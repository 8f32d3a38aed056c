/*
 * Turns a CSV file or memory block into a table of display lines. Both loaders empty the table
 * first, so a failed load leaves no old lines, then pass their reader to _Read, which keeps the
 * first field of each record.
 */
#include "game/week/scene/HelpLineTable.h"

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"

namespace {

// "\" becomes a line break; a double-byte character is copied whole.
std::string HelpLineWithBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0, length = 0; i < text.size(); i += length) {
    // The second byte of a Shift-JIS pair can be 0x5C, the same as "\", so pairs must be stepped
    // over whole.
    length = SjisCharLength(text, i);
    if (length == 2) {
      out.append(text, i, 2);
    } else {
      out += text[i] == '\\' ? '\n' : text[i];
    }
  }
  return out;
}

}  // namespace

bool CHelpLineTable::Load(const char* path) {
  m_Lines.clear();
  CCsvReader reader;
  if (!reader.LoadFile(path)) {
    DebugPrintf("CHelpLineTable::Load() %s cannot be read", path);
    return false;
  }
  const int dropped = _Read(reader);
  if (dropped > 0) DebugPrintf("CHelpLineTable::Load() %s: %d lines past the %dth ignored", path, dropped, kLineCount);
  return true;
}

bool CHelpLineTable::LoadMemory(const void* data, uint32_t size) {
  m_Lines.clear();
  CCsvReader reader;
  if (!reader.LoadMemory(data, size)) return false;
  _Read(reader);
  return true;
}

int CHelpLineTable::_Read(CCsvReader& reader) {
  if (m_Fields == Fields::kSpacesKept) {
    // Both settings must be in place before the first record is read.
    reader.SetSpaceSeparates(false);
    reader.SetCollapseSpaces(false);
  }
  std::string field;
  int dropped = 0;
  while (reader.ReadFields(1, &field)) {
    if (Count() < kLineCount) {
      m_Lines.push_back(HelpLineWithBreaks(field));
    } else {
      // Reading goes on when the table is full so that the count is exact: 103 records give 3.
      ++dropped;
    }
  }
  return dropped;
}

const std::string& CHelpLineTable::Line(int k) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string kEmpty;
  if (k < 0 || k >= Count()) return kEmpty;
  return m_Lines[static_cast<size_t>(k)];
}
