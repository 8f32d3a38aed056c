#include "game/shell/data/RecordStream.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PlainFile.h"
#include "platform/kernel/File.h"

void TransferArray(CSerialStream& stream, void* data, size_t count, size_t width) {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  const size_t total = count * width;
  const size_t size = stream.GetBuffer().size(), position = stream.GetPosition();
  const size_t left = position <= size ? size - position : 0;
  if (stream.IsStoring() || left >= total) {
    stream.Transfer(bytes, static_cast<uint32_t>(total));
    return;
  }
  const size_t whole = left / width * width;
  if (whole > 0) stream.Transfer(bytes, static_cast<uint32_t>(whole));
  stream.Transfer(bytes + whole, static_cast<uint32_t>(width));
  std::memset(bytes + whole + width, 0, total - whole - width);
}

void KeepUnreadableFileAside(const char* path, const char* caller) {
  {
    CPlainFile file;
    if (file.Open(path) != 1 || file.GetSize() <= 0) return;  // nothing there to lose
  }
  CSerialStream probe(false);
  if (probe.LoadFromFile(path)) return;
  const std::string aside = std::string(path) + ".damaged";
  if (MoveFileExA(path, aside.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DebugPrintf("%s 読めないファイルを別名で残しました。<%s> -> <%s>", caller, path, aside.c_str());
  } else {
    DebugPrintf("%s 読めないファイルを別名で残せませんでした。<%s> -> <%s>", caller, path, aside.c_str());
  }
}

bool CRecordStream::LoadFromFile(const char* path) {
  m_RanShort = false;
  // Only a failed open sets the system's error here, and it tells a missing file from one that
  // is there but cannot be read, so a caller need not look for the file again.
  SetLastError(ERROR_SUCCESS);
  const bool loaded = CSerialStream::LoadFromFile(path);
  const DWORD error = loaded ? ERROR_SUCCESS : GetLastError();
  m_Missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  return loaded;
}

void CRecordStream::SetLoadBytes(const void* data, size_t size) {
  Reset();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size > 0) GetBuffer().assign(p, p + size);
  SetDirection(false);
  m_RanShort = false;
}

CSerialStream& CRecordStream::Serialize(std::string& value) {
  // An empty text needs no more than its length read; any other, or a length that is damaged,
  // the plain stream reads and checks.
  if (IsLoading()) {
    const std::vector<uint8_t>& bytes = GetBuffer();
    const size_t position = GetPosition();
    if (position <= bytes.size() && bytes.size() - position >= 4 && bytes[position] == 0 &&
        bytes[position + 1] == 0 && bytes[position + 2] == 0 && bytes[position + 3] == 0) {
      int32_t length = 0;
      Transfer(&length, 4);
      value.clear();
      return *this;
    }
  }
  return CSerialStream::Serialize(value);
}

void CRecordStream::Transfer(void* bytes, uint32_t count) {
  if (IsLoading()) {
    size_t size = GetBuffer().size();
    if (GetPosition() > size || size - GetPosition() < count) m_RanShort = true;
  }
  CSerialStream::Transfer(bytes, count);
}
