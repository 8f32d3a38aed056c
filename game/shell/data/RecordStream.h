// The stream the saved records load through. It notes a field that ran past the end of the
// loaded bytes (the plain stream reads such a field as zeros and says nothing), so a record can
// tell a whole file from one of another size and say so in the log.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "platform/kernel/Types.h"

// What stands at a record's path when its file did not load.
enum class StoredFileState {
  kMissing,       // no file (or no folder)
  kDamaged,       // a file that does not unpack: empty, cut, damaged or written by something else
  kNoPermission,  // a file this user may not read
  kFolder,        // a folder in the file's place
  kNotAFile,      // a FIFO or a device in the file's place (never opened: a read of it may not end)
  kReadError,     // a file the system failed to read
};
// The state after a failed load of path whose open or read left error as the last error.
StoredFileState ClassifyStoredFile(const char* path, DWORD error);
// What the log says of it, in the log's language.
const char* DescribeStoredFileState(StoredFileState state);

// Before a record's file is replaced: a file at path that does not unpack (damaged, or written
// by something else) or that this user may not read is renamed beside it, with a log line naming
// both, so what could be recovered from it is not lost to the write. caller names the record in
// the log line. False, with a line saying why, when something that cannot be read stays at the
// path (a folder, a FIFO or a device, a file the system failed to read, a rename refused): the
// caller must not write over it.
bool KeepUnreadableFileAside(const char* path, const char* caller);
// The file at path renamed so, whatever it holds: false, with the line, when it cannot be. The
// first copy is path + ".damaged", later ones path + ".damaged.2", ".3" and on; a kept copy is
// never replaced. Past 5 copies the oldest is removed, with a line naming it.
bool SetFileAside(const char* path, const char* caller);

// count elements of width bytes as one block. A file that ends inside the array gives what one
// by one reads would: the elements it holds whole, then 0 (the first of them read through the
// stream, so it notes the short file), with the bytes of a cut element left unread.
void TransferArray(CSerialStream& stream, void* data, size_t count, size_t width);

// An array of fixed-width integers, as the stream would move it element by element: one block
// on a little-endian machine (the file's byte order), one element at a time elsewhere.
template <class T, size_t N>
void SerializeArray(CSerialStream& stream, T* values) {
  constexpr bool kRaw = std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint8_t>;
  if constexpr (kRaw && std::endian::native == std::endian::little) {
    TransferArray(stream, values, N, sizeof(T));
  } else {
    for (size_t i = 0; i < N; ++i) stream.Serialize(values[i]);
  }
}
template <class T, size_t N>
void SerializeArray(CSerialStream& stream, T (&values)[N]) {
  SerializeArray<T, N>(stream, static_cast<T*>(values));
}
template <class T, size_t N>
void SerializeArray(CSerialStream& stream, std::array<T, N>& values) {
  SerializeArray<T, N>(stream, values.data());
}

class CRecordStream final : public CSerialStream {
 public:
  explicit CRecordStream(bool storing) : CSerialStream(storing) {}

  // A save holds thousands of small fields, most of them texts left empty: these move the
  // widths the records use straight between the value and the bytes (this machine's order is
  // the file's), in both directions, and leave every other case to the plain stream.
  using CSerialStream::Serialize;
  CSerialStream& Serialize(std::string& value) override;
  CSerialStream& Serialize(int& value) override { return _Fixed(value); }
  CSerialStream& Serialize(unsigned char& value) override { return _Fixed(value); }
  CSerialStream& Serialize(float& value) override { return _Fixed(value); }

  bool LoadFromFile(const char* path) override;
  // The last LoadFromFile failed because no file (or no folder) is at the path.
  bool WasMissing() const { return m_State == StoredFileState::kMissing; }
  // What stood at the path when the last LoadFromFile failed.
  StoredFileState GetFailure() const { return m_State; }
  // Unpacked bytes to load from, as a file's content is after LoadFromFile.
  void SetLoadBytes(const void* data, size_t size);
  void Transfer(void* bytes, uint32_t count) override;
  // Every field found its bytes and every byte was taken by a field.
  bool IsWhole() { return !m_RanShort && GetPosition() == GetBuffer().size(); }

 private:
  template <class T>
  CSerialStream& _Fixed(T& value) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 4);
    if constexpr (std::endian::native == std::endian::little) {
      if (IsLoading()) {
        const std::vector<uint8_t>& bytes = GetBuffer();
        const size_t position = GetPosition();
        if (position <= bytes.size() && bytes.size() - position >= sizeof value) {
          std::memcpy(&value, bytes.data() + position, sizeof value);
          _Advance(sizeof value);
        } else {
          // Past the end it reads 0 and is noted, as Transfer does: a damaged or cut file
          // runs here for most of its fields.
          m_RanShort = true;
          value = T{};
        }
        return *this;
      }
      _Append(&value, sizeof value);
      return *this;
    }
    return CSerialStream::Serialize(value);
  }

  bool m_RanShort = false;
  StoredFileState m_State = StoredFileState::kDamaged;
};
