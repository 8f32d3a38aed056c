#include "engine/foundation/SerialStream.h"

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/PlainFile.h"
#include "platform/kernel/File.h"

template <class Disk, class T>
CSerialStream& CSerialStream::_TransferAs(T& value) {
  static_assert(std::is_integral_v<Disk> && sizeof(Disk) <= sizeof(uint64_t));
  uint8_t bytes[sizeof(Disk)];
  uint64_t bits = 0;
  if (m_Storing) {
    if constexpr (std::is_floating_point_v<T>) {
      static_assert(sizeof(T) == sizeof(Disk) && std::numeric_limits<T>::is_iec559);
      bits = std::bit_cast<Disk>(value);
    } else {
      bits = static_cast<std::make_unsigned_t<Disk>>(static_cast<Disk>(value));
    }
    for (size_t i = 0; i < sizeof(Disk); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  Transfer(bytes, sizeof(Disk));
  if (m_Storing) return *this;
  for (size_t i = 0; i < sizeof(Disk); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  if constexpr (std::is_floating_point_v<T>) {
    value = std::bit_cast<T>(static_cast<Disk>(bits));
  } else {
    value = static_cast<T>(static_cast<Disk>(static_cast<std::make_unsigned_t<Disk>>(bits)));
  }
  return *this;
}

void CSerialStream::Reset() {
  std::vector<uint8_t>().swap(m_Bytes);
  m_Storing = true;
  m_Position = 0;
}

void CSerialStream::SetDirection(bool storing) {
  m_Storing = storing;
  m_Position = storing ? static_cast<uint32_t>(m_Bytes.size()) : 0;
}

void CSerialStream::Transfer(void* bytes, uint32_t count) {
  if (m_Storing) {
    _Append(bytes, count);
    return;
  }
  if (m_Position > m_Bytes.size() || m_Bytes.size() - m_Position < count) {
    std::memset(bytes, 0, count);
    return;
  }
  if (count > 0) std::memcpy(bytes, m_Bytes.data() + m_Position, count);
  m_Position += count;
}

CSerialStream& CSerialStream::Serialize(std::string& value) {
  if (m_Storing) {
    int32_t length = static_cast<int32_t>(value.size());
    _TransferAs<int32_t>(length);
    Transfer(value.data(), static_cast<uint32_t>(value.size()));
    return *this;
  }
  int32_t length = 0;
  _TransferAs<int32_t>(length);
  uint32_t left = m_Position <= m_Bytes.size() ? static_cast<uint32_t>(m_Bytes.size() - m_Position) : 0;
  // The length comes from the file: never allocate or read on its word alone.
  if (length < 0 || static_cast<uint32_t>(length) > left) {
    DebugPrintf("CSerialStream::Serialize() 文字列の長さが不正です。[%d/%ubyte]", static_cast<int>(length), left);
    value.clear();
    return *this;
  }
  std::string buffer(static_cast<size_t>(length), '\0');
  Transfer(buffer.data(), static_cast<uint32_t>(length));
  value.assign(buffer.c_str());  // a string loads only up to its first NUL
  return *this;
}

CSerialStream& CSerialStream::Serialize(SerialValue16& value) {
  Transfer(value.bytes, sizeof value.bytes);
  return *this;
}

CSerialStream& CSerialStream::Serialize(double& value) { return _TransferAs<uint64_t>(value); }
CSerialStream& CSerialStream::Serialize(long& value) { return _TransferAs<int64_t>(value); }
CSerialStream& CSerialStream::Serialize(unsigned long& value) { return _TransferAs<uint64_t>(value); }
CSerialStream& CSerialStream::Serialize(long long& value) { return _TransferAs<int64_t>(value); }
CSerialStream& CSerialStream::Serialize(unsigned char& value) { return _TransferAs<uint8_t>(value); }
CSerialStream& CSerialStream::Serialize(unsigned int& value) { return _TransferAs<uint32_t>(value); }
CSerialStream& CSerialStream::Serialize(signed char& value) { return _TransferAs<int8_t>(value); }
CSerialStream& CSerialStream::Serialize(short& value) { return _TransferAs<int16_t>(value); }
CSerialStream& CSerialStream::Serialize(int& value) { return _TransferAs<int32_t>(value); }
CSerialStream& CSerialStream::Serialize(unsigned long long& value) { return _TransferAs<uint64_t>(value); }
CSerialStream& CSerialStream::Serialize(float& value) { return _TransferAs<uint32_t>(value); }
CSerialStream& CSerialStream::Serialize(char32_t& value) { return _TransferAs<uint32_t>(value); }
CSerialStream& CSerialStream::Serialize(wchar_t& value) { return _TransferAs<uint32_t>(value); }
CSerialStream& CSerialStream::Serialize(unsigned short& value) { return _TransferAs<uint16_t>(value); }
CSerialStream& CSerialStream::Serialize(char& value) { return _TransferAs<uint8_t>(value); }

CSerialStream& CSerialStream::Serialize(bool& value) {
  // A damaged file may hold any byte here; a bool is only ever given 0 or 1.
  uint8_t byte = value ? 1 : 0;
  _TransferAs<uint8_t>(byte);
  if (!m_Storing) value = byte != 0;
  return *this;
}

CSerialStream& CSerialStream::SerializeCount(int& count, uint32_t elementBytes) {
  Serialize(count);
  if (m_Storing) return *this;
  uint64_t left = m_Position <= m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
  if (count < 0 || static_cast<uint64_t>(count) * (elementBytes == 0 ? 1 : elementBytes) > left) {
    DebugPrintf("CSerialStream::SerializeCount() 要素数が不正です。[%d]", count);
    count = 0;
  }
  return *this;
}

CSerialStream& CSerialStream::Serialize(CSerializable& record) {
  record.Serialize(*this);
  return *this;
}

CSerialStream& CSerialStream::Serialize(CSerialStream& nested) {
  if (&nested == this) {
    // Its own bytes would change under the copy: store a snapshot instead, never load into itself.
    if (!m_Storing) return *this;
    CSerialStream snapshot;
    snapshot.m_Bytes = m_Bytes;
    return Serialize(snapshot);
  }
  if (m_Storing) {
    unsigned int count = static_cast<unsigned int>(nested.m_Bytes.size());
    Serialize(count);
    for (uint8_t& byte : nested.m_Bytes) Serialize(reinterpret_cast<char&>(byte));
    return *this;
  }
  bool direction = nested.m_Storing;
  nested.Reset();
  nested.SetDirection(direction);
  unsigned int count = 0;
  Serialize(count);
  uint32_t left = m_Position <= m_Bytes.size() ? static_cast<uint32_t>(m_Bytes.size() - m_Position) : 0;
  if (count > left) {
    DebugPrintf("CSerialStream::Serialize() 入れ子ストリームの長さが不正です。[%u/%ubyte]", count, left);
    return *this;
  }
  nested.m_Bytes.assign(count, 0);
  for (uint8_t& byte : nested.m_Bytes) Serialize(reinterpret_cast<char&>(byte));
  nested.SetDirection(direction);
  return *this;
}

void CSerialStream::CopyFrom(const CSerialStream& other) {
  Reset();
  m_Bytes = other.m_Bytes;
  m_Storing = true;
  m_Position = other.m_Position;
}

bool CSerialStream::SaveToFile(const char* path) {
  std::string folder, name;
  SplitPath(path, folder, name);
  if (!folder.empty()) CreateDirectories(folder);

  CMemoryCompressor compressor;
  if (!m_Bytes.empty()) {
    compressor.SetPackSource(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size()));
    if (!compressor.Pack(9)) {
      DebugPrintf("CSerialStream::SaveToFile() 圧縮に失敗しました。<%s>", path);
      return false;
    }
  }
  // What saves killed midway left behind: one game writes its saves, one at a time (the options'
  // writer thread and the exit's save of the settings write the same file), so none is in use.
  static std::mutex oneWriteAtATime;
  std::lock_guard<std::mutex> hold(oneWriteAtATime);
  platform::RemoveTemporaryFilesBeside(path);
  if (!CPlainFile::WriteReplacing(path, {{compressor.GetPackedData(), m_Bytes.empty() ? 0 : compressor.GetPackedSize()}})) {
    DebugPrintf("CSerialStream::SaveToFile() ファイルの書き込みに失敗しました。<%s>", path);
    return false;
  }
  return true;
}

bool CSerialStream::LoadFromFile(const char* path) {
  bool direction = m_Storing;
  // Emptied, not freed: a stream that loads again (a settings record's 600 KB, a fuzzer's
  // thousands of loads) unpacks into the room, and the pages, it already has.
  m_Bytes.clear();
  m_Position = 0;
  CPlainFile file;
  if (file.Open(path) != 1) {
    SetDirection(direction);
    return false;
  }
  // Nothing this stream writes comes near the limit: a larger file is not one of ours, and is
  // refused before a byte of it is held.
  const int64_t size = file.GetSize64();
  const bool ours = size > 0 && size <= kMaxFileBytes;
  std::unique_ptr<uint8_t[]> buffer(ours ? new (std::nothrow) uint8_t[static_cast<size_t>(size)] : nullptr);
  CMemoryCompressor compressor;
  // Unpacked straight into the stream's own bytes: a large record is neither held twice nor copied.
  if (!buffer || file.Read(buffer.get(), static_cast<unsigned int>(size), 1) != 1 ||
      !compressor.SetUnpackSource(buffer.get(), static_cast<uint32_t>(size)) || !compressor.UnpackTo(m_Bytes, static_cast<uint32_t>(kMaxFileBytes))) {
    m_Bytes.clear();
    SetDirection(direction);
    return false;
  }
  SetDirection(direction);
  return true;
}
