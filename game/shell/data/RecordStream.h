// The stream the saved records load through. It notes a field that ran past the end of the
// loaded bytes (the plain stream reads such a field as zeros and says nothing), so a record can
// tell a whole file from one of another size and say so in the log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/SerialStream.h"

// Before a record's file is replaced: a file at path that does not unpack (damaged, or written
// by something else) is renamed beside it as path + ".damaged", one copy replacing any earlier
// one, with a log line naming both, so what could be recovered from it is not lost to the
// write. caller names the record in the log line.
void KeepUnreadableFileAside(const char* path, const char* caller);

class CRecordStream : public CSerialStream {
 public:
  explicit CRecordStream(bool storing) : CSerialStream(storing) {}

  bool LoadFromFile(const char* path) override;
  // Unpacked bytes to load from, as a file's content is after LoadFromFile.
  void SetLoadBytes(const void* data, size_t size);
  void Transfer(void* bytes, uint32_t count) override;
  // Every field found its bytes and every byte was taken by a field.
  bool IsWhole() { return !m_RanShort && GetPosition() == GetBuffer().size(); }

 private:
  bool m_RanShort = false;
};
