// Records of bytes under integer keys, kept in insertion order and stored through a serial
// stream as a count, then per record its key, its length and its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/SerialStream.h"

struct KeyedBlobRecord {
  int32_t key = 0;
  std::vector<uint8_t> bytes;
};

class CKeyedBlob : public CSerializable {
 public:
  void Serialize(CSerialStream& stream) override;

  // Replaces the bytes of a record with the key, or appends one.
  void Put(int32_t key, const void* bytes, uint32_t size);
  // The string's characters, without a terminator.
  void PutString(int32_t key, const std::string& value);
  // Zero-fills the destination first; false when the key is missing or its length is not size.
  bool Get(int32_t key, void* destination, uint32_t size) const;
  // The record's bytes up to the first zero byte; false (and empty) when the key is missing.
  bool GetString(int32_t key, std::string& value) const;
  void Clear() { m_Records.clear(); }
  size_t GetCount() const { return m_Records.size(); }
  const std::vector<KeyedBlobRecord>& GetRecords() const { return m_Records; }

 private:
  const KeyedBlobRecord* _Find(int32_t key) const;

  std::vector<KeyedBlobRecord> m_Records;
};
