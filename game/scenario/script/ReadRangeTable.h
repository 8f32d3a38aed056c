// Which commands of which script have ever run, kept across play-throughs in save\read.sav: per
// script path (compared byte for byte) a list of id ranges; the id 0xFFFFFFFE among them marks
// the script as read to its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/ReadTextRecord.h"

class CSerialStream;

struct ReadRange {
  uint32_t first;
  uint32_t last;
};

struct ReadRangeEntry {
  std::string path;
  // Insertion order, not sorted; never overlapping.
  std::vector<ReadRange> ranges;
};

class CReadRangeTable : public IReadTextRecord {
 public:
  static constexpr uint32_t kWholeScriptId = 0xFFFFFFFEu;

  CReadRangeTable() = default;
  ~CReadRangeTable() override;

  // Clears, then reads the packed file; false (table empty) when it cannot be read, with a line
  // unless it is missing. A file there that did not read whole is kept aside as
  // path + ".damaged" before the first Save writes over it; false when it cannot be.
  bool Load(const char* path) override;
  bool Save(const char* path) override;
  // The payload from or into a stream; a count the bytes left cannot hold reads as 0 with a
  // log line.
  void LoadPayload(CSerialStream& stream);
  void StorePayload(CSerialStream& stream);

  bool IsRead(const std::string& path, uint32_t id) override;
  bool IsScriptRead(const std::string& path) override;
  bool HasEntry(const std::string& path) override { return FindEntry(path) != nullptr; }
  void SetRead(const std::string& path, uint32_t id, bool read) override;
  void MarkScriptRead(const std::string& path, bool read) override { SetRead(path, kWholeScriptId, read); }

  ReadRangeEntry* FindEntry(const std::string& path);
  void Clear() { m_Entries.clear(); }
  const std::vector<std::unique_ptr<ReadRangeEntry>>& GetEntries() const { return m_Entries; }

 private:
  void _Add(ReadRangeEntry& entry, uint32_t id);
  void _Remove(ReadRangeEntry& entry, uint32_t id);

  std::vector<std::unique_ptr<ReadRangeEntry>> m_Entries;
  bool m_KeepAside = false;
};
