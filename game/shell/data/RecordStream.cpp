#include "game/shell/data/RecordStream.h"

bool CRecordStream::LoadFromFile(const char* path) {
  m_RanShort = false;
  return CSerialStream::LoadFromFile(path);
}

void CRecordStream::SetLoadBytes(const void* data, size_t size) {
  Reset();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size > 0) GetBuffer().assign(p, p + size);
  SetDirection(false);
  m_RanShort = false;
}

void CRecordStream::Transfer(void* bytes, uint32_t count) {
  if (IsLoading()) {
    size_t size = GetBuffer().size();
    if (GetPosition() > size || size - GetPosition() < count) m_RanShort = true;
  }
  CSerialStream::Transfer(bytes, count);
}
