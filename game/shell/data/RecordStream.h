// The stream the saved records load through. It notes a field that ran past the end of the
// loaded bytes (the plain stream reads such a field as zeros and says nothing), so a record can
// tell a whole file from one of another size and say so in the log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/foundation/SerialStream.h"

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
