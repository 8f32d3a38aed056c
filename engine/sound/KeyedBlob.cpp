/*
 * Holds small byte records in a vector and finds them by scanning for the key, so the first match
 * wins. Put and PutString copy data in, Get and GetString copy it out, and Serialize uses one
 * routine for both saving and loading, whose two branches must keep the same field order.
 */
#include "engine/sound/KeyedBlob.h"

#include <cstring>

const KeyedBlobRecord* CKeyedBlob::_Find(int32_t key) const {
  for (const KeyedBlobRecord& record : m_Records)
    if (record.key == key) return &record;
  return nullptr;
}

void CKeyedBlob::Put(int32_t key, const void* bytes, uint32_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Copied before any record is touched, so the source may lie inside the record being replaced. A
  // null pointer stores an empty record whatever the size.
  std::vector<uint8_t> copy(p, p + (p != nullptr ? size : 0));
  for (KeyedBlobRecord& record : m_Records)
    if (record.key == key) {
      record.bytes = std::move(copy);
      return;
    }
  m_Records.push_back(KeyedBlobRecord{key, std::move(copy)});
}

void CKeyedBlob::PutString(int32_t key, const std::string& value) {
  Put(key, value.data(), static_cast<uint32_t>(value.size()));
}

bool CKeyedBlob::Get(int32_t key, void* destination, uint32_t size) const {
  std::memset(destination, 0, size);
  const KeyedBlobRecord* record = _Find(key);
  // The length must match exactly: asking 8 bytes of a 4-byte record leaves 8 zeros and answers
  // false.
  if (record == nullptr || record->bytes.size() != size) return false;
  if (size > 0) std::memcpy(destination, record->bytes.data(), size);
  return true;
}

bool CKeyedBlob::GetString(int32_t key, std::string& value) const {
  value.clear();
  const KeyedBlobRecord* record = _Find(key);
  if (record == nullptr) return false;
  if (record->bytes.empty()) return true;
  const auto* begin = reinterpret_cast<const char*>(record->bytes.data());
  // PutString stores no terminator, so the scan is bounded by the record's length. A string with a
  // zero inside is stored whole but read back only up to that zero.
  value.assign(begin, strnlen(begin, record->bytes.size()));
  return true;
}

void CKeyedBlob::Serialize(CSerialStream& stream) {
  if (stream.IsStoring()) {
    unsigned int count = static_cast<unsigned int>(m_Records.size());
    stream.Serialize(count);
    for (KeyedBlobRecord& record : m_Records) {
      int key = record.key;
      unsigned int length = static_cast<unsigned int>(record.bytes.size());
      stream.Serialize(key);
      stream.Serialize(length);
      if (length > 0) stream.Transfer(record.bytes.data(), length);
    }
    return;
  }
  // Loading replaces the current contents. Keys are not compared while appending, so if the stream
  // repeats a key both records are kept and lookups see the earlier one.
  m_Records.clear();
  int count = 0;
  // A record takes at least its key and its length.
  stream.SerializeCount(count, 8);
  for (int i = 0; i < count; ++i) {
    KeyedBlobRecord record;
    int key = 0;
    int length = 0;
    stream.Serialize(key);
    stream.SerializeCount(length, 1);
    record.key = key;
    record.bytes.resize(static_cast<size_t>(length));
    if (length > 0) stream.Transfer(record.bytes.data(), static_cast<uint32_t>(length));
    m_Records.push_back(std::move(record));
  }
}
