// A table of help lines read from a file: up to 100 texts, one per record, each the record's
// first comma-separated field with "\" (never the second byte of a double-byte character) made a
// line break. The hub's and the home's help lines, and the shop's descriptions, are such tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCsvReader;

class CHelpLineTable {
 public:
  static constexpr int kLineCount = 100;

  // How the reader splits a record: kDefault in the reader's default settings (a space or a tab
  // ends the field), kSpacesKept with spaces neither separating nor collapsing.
  enum class Fields { kDefault, kSpacesKept };

  explicit CHelpLineTable(Fields fields = Fields::kSpacesKept) : m_Fields(fields) {}

  // Lines past the 100th are dropped with one log line. A missing file leaves the table empty
  // (false, with a log line).
  bool Load(const char* path);
  bool LoadMemory(const void* data, uint32_t size);
  void Clear() { m_Lines.clear(); }

  // Line k, or an empty text for a line the table does not hold.
  const std::string& Line(int k) const;
  int Count() const { return static_cast<int>(m_Lines.size()); }

 private:
  // Fills the table from the reader; the records past the 100th it counts.
  int _Read(CCsvReader& reader);

  Fields m_Fields;
  std::vector<std::string> m_Lines;
};
