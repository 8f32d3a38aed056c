// Splits Shift-JIS text into records of fields: the next non-empty line without its "//"
// comment, split at commas and (if wanted) at spaces and tabs. No quoting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCsvReader {
 public:
  CCsvReader() = default;
  virtual ~CCsvReader() = default;
  CCsvReader(const CCsvReader&) = delete;
  CCsvReader& operator=(const CCsvReader&) = delete;

  void SetSpaceSeparates(bool flag) { m_SpaceSeparates = flag; }
  void SetCommaSeparates(bool flag) { m_CommaSeparates = flag; }
  void SetCollapseSpaces(bool flag) { m_CollapseSpaces = flag; }
  void SetCollapseCommas(bool flag) { m_CollapseCommas = flag; }
  bool GetSpaceSeparates() const { return m_SpaceSeparates; }
  bool GetCommaSeparates() const { return m_CommaSeparates; }
  bool GetCollapseSpaces() const { return m_CollapseSpaces; }
  bool GetCollapseCommas() const { return m_CollapseCommas; }

  // The most of a file that is read: every table the game ships is far smaller, and a larger
  // file is read only up to the last line break within this many bytes, with one log line.
  static constexpr uint32_t kMaxFileBytes = 8u << 20;

  // Through the file object, so also from an archive. Only the bytes that arrived are parsed.
  bool LoadFile(const char* path);
  bool LoadMemory(const void* data, uint32_t length);
  // Reads the next record into fields[0 .. count-1]; false when no record is left.
  bool ReadFields(int count, std::string* fields);
  bool SeekRecord(int n);
  void Rewind();
  int GetReadCount() const { return m_ReadCount; }
  // How many fields the last record began, at most the count asked for ("a,b," began three).
  int GetLastFieldCount() const { return m_LastFieldCount; }
  bool IsEnd() const;
  char* AllocBuffer(uint32_t n);
  void FreeBuffer();
  void Clear();

 private:
  bool _ReadLine(std::string* line);

  std::unique_ptr<char[]> m_Text;
  std::string m_Line, m_Cleaned;
  uint32_t m_Cursor = 0;  // an offset: the cursor may stand one past the added '\n'
  uint32_t m_Size = 0;
  int m_ReadCount = 0;
  int m_LastFieldCount = 0;
  bool m_SpaceSeparates = true;
  bool m_CommaSeparates = true;
  bool m_CollapseSpaces = true;
  bool m_CollapseCommas = false;
};
