#include "engine/foundation/CsvReader.h"

#include <cstring>
#include <new>
#include <string_view>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/foundation/LoadReport.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/kernel/FileAttributes.h"

bool CCsvReader::LoadFile(const char* path) {
  CFile file;
  SetLastError(ERROR_SUCCESS);
  if (!file.Open(path)) {
    // A file that is there but cannot be read is no missing one: it is named each time.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      const DWORD attributes = path != nullptr ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
      const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      DebugPrintf("CCsvReader::LoadFile() %s[%s]", folder ? "ファイルの場所にフォルダがあります" : "ファイルを読む権限がありません",
                  path != nullptr ? path : "");
    } else if (IsFirstMissingOf(DataKind::kTable))
      DebugPrintf("CCsvReader::LoadFile() ファイルがありません[%s]", path != nullptr ? path : "");
    return false;
  }
  // Any size, 2 GiB and more too: only the head is read of a file past the limit.
  const int64_t size = file.GetSize();
  const bool tooLarge = size > static_cast<int64_t>(kMaxFileBytes);
  const uint32_t wanted = tooLarge ? kMaxFileBytes : size > 0 ? static_cast<uint32_t>(size) : 0;
  char* text = AllocBuffer(wanted);
  if (text == nullptr) return false;
  // Counted in bytes: a short read yields only what arrived, never stale memory.
  uint32_t got = wanted > 0 ? file.Read(text, 1, wanted) : 0;
  if (tooLarge) {
    // No half line: its cut cells would read as other values. A line break byte is never the
    // second byte of a Shift-JIS character.
    const size_t end = std::string_view(text, got).rfind('\n');
    got = end != std::string_view::npos ? static_cast<uint32_t>(end) : 0;
    DebugPrintf("CCsvReader::LoadFile() ファイルが大きすぎるため先頭の%uバイトだけを読みます[%s]", got, path != nullptr ? path : "");
  }
  m_Size = got;
  m_Text[m_Size] = '\n';
  m_ReadCount = 0;
  return true;
}

bool CCsvReader::LoadMemory(const void* data, uint32_t length) {
  char* text = AllocBuffer(length);
  if (text == nullptr) return false;
  if (length > 0) std::memcpy(text, data, length);
  m_ReadCount = 0;
  return true;
}

char* CCsvReader::AllocBuffer(uint32_t n) {
  FreeBuffer();
  if (n == UINT32_MAX) return nullptr;
  m_Text.reset(new (std::nothrow) char[static_cast<size_t>(n) + 1]);
  if (!m_Text) return nullptr;
  m_Size = n;
  m_Text[n] = '\n';
  m_Cursor = 0;
  return m_Text.get();
}

void CCsvReader::FreeBuffer() {
  m_Text.reset();
  m_Size = 0;
  m_Cursor = 0;
}

void CCsvReader::Clear() {
  FreeBuffer();
  m_ReadCount = 0;
}

void CCsvReader::Rewind() {
  m_Cursor = 0;
  m_ReadCount = 0;
}

bool CCsvReader::IsEnd() const { return !m_Text || m_Cursor > m_Size; }

bool CCsvReader::_ReadLine(std::string* line) {
  line->clear();
  const char* text = m_Text.get();
  while (m_Cursor <= m_Size) {
    // A run of plain bytes goes in at once; the '\n' after the text ends every run.
    uint32_t end = m_Cursor;
    while (text[end] != '\n' && text[end] != '\r' && !IsSjisLeadByte(static_cast<unsigned char>(text[end]))) ++end;
    line->append(text + m_Cursor, end - m_Cursor);
    m_Cursor = end;
    char c = text[m_Cursor++];
    if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
      line->push_back(c);
      if (m_Cursor <= m_Size) line->push_back(m_Text[m_Cursor++]);
      continue;
    }
    if (c == '\n') return true;
    if (c != '\r') line->push_back(c);
  }
  return true;
}

bool CCsvReader::ReadFields(int count, std::string* fields) {
  for (int i = 0; i < count; ++i) fields[i].clear();
  m_LastFieldCount = 0;
  if (IsEnd()) return false;

  // The reader's own buffers, kept from record to record: a table's rows cost no allocation each.
  std::string& line = m_Line;
  std::string& cleaned = m_Cleaned;
  while (true) {
    _ReadLine(&line);
    cleaned.clear();
    if (!m_CollapseSpaces && !m_CollapseCommas) {
      // Nothing collapses: the record is the line up to its comment.
      size_t end = 0;
      for (size_t n = 0; end < line.size(); end += n) {
        n = SjisCharLength(line, end);
        if (n == 1 && line[end] == '/' && end + 1 < line.size() && line[end + 1] == '/') break;
      }
      cleaned.assign(line, 0, end);
    } else {
      for (size_t i = 0, n = 0; i < line.size(); i += n) {
        n = SjisCharLength(line, i);
        char c = line[i];
        if (n == 2) {
          cleaned.append(line, i, 2);
          continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        bool blank = c == ' ' || c == '\t';
        if (m_CollapseSpaces && blank && !cleaned.empty() && (cleaned.back() == ' ' || cleaned.back() == '\t')) {
          // The previous byte may be a trail byte equal to neither; only single bytes reach here.
          size_t n = cleaned.size();
          bool trail = n >= 2 && IsSjisLeadByte(static_cast<unsigned char>(cleaned[n - 2]));
          if (!trail) continue;
        }
        if (m_CollapseCommas && c == ',' && !cleaned.empty() && cleaned.back() == ',') {
          size_t n = cleaned.size();
          bool trail = n >= 2 && IsSjisLeadByte(static_cast<unsigned char>(cleaned[n - 2]));
          if (!trail) continue;
        }
        cleaned += c;
      }
    }
    if (!cleaned.empty()) break;
    if (m_Cursor > m_Size) return false;
  }

  size_t position = 0;
  if (m_CollapseSpaces && cleaned[0] == ' ') position = 1;
  if (count > 0 && position < cleaned.size()) m_LastFieldCount = 1;
  for (int field = 0; field < count && position < cleaned.size(); ++field) {
    // The field is every byte up to its separator, taken at once.
    size_t end = position;
    bool separated = false;
    while (end < cleaned.size()) {
      if (SjisCharLength(cleaned, end) == 2) {
        end += 2;
        continue;
      }
      const char c = cleaned[end];
      separated = m_CommaSeparates && (c == ',' || (m_SpaceSeparates && (c == ' ' || c == '\t')));
      if (separated) break;
      ++end;
    }
    fields[field].assign(cleaned, position, end - position);
    position = separated ? end + 1 : end;
    if (separated && field + 1 < count) m_LastFieldCount = field + 2;
  }
  ++m_ReadCount;
  return true;
}

bool CCsvReader::SeekRecord(int n) {
  Rewind();
  int read = 0;
  while (read < n && ReadFields(0, nullptr)) ++read;
  return read == n;
}
