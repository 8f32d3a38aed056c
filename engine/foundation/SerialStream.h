// The typed byte stream behind every saved file. One routine per record serves both
// directions: storing appends each field's bytes, loading overwrites each field with the next
// bytes. A whole stream is saved as one packed block in a plain file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CSerialStream;

class CSerializable {
 public:
  virtual void Serialize(CSerialStream& stream) = 0;
  virtual ~CSerializable() = default;
};

// A 16-byte value moved as it lies in memory.
struct SerialValue16 {
  uint8_t bytes[16];
};
static_assert(sizeof(SerialValue16) == 16);

class CSerialStream {
 public:
  CSerialStream() = default;
  explicit CSerialStream(bool storing) : m_Storing(storing) {}
  CSerialStream(const CSerialStream&) = delete;
  CSerialStream& operator=(const CSerialStream&) = delete;

  // The largest file LoadFromFile reads, and the most it unpacks one to. Nothing the game saves
  // comes near it: the settings are 600,092 bytes (600,291 at most packed); a save is its fixed
  // fields and the texts of one scene, its log at most 80 lines; the read marks take 8 bytes a
  // range, at most one range a command id, and a command takes at least 344 bytes of its script,
  // so even 1 GiB of scripts, every command a range of its own, gives under 25 MB. A larger file is not
  // one of ours: it is refused before a byte of it is read.
  static constexpr int64_t kMaxFileBytes = int64_t{64} << 20;

  virtual void Reset();
  // Fails for a missing or empty file, one larger than kMaxFileBytes, a block that does not
  // unpack or announces more than kMaxFileBytes unpacked; the stream is then empty. The room of
  // its bytes is kept from one load to the next.
  virtual bool LoadFromFile(const char* path);
  // Writes a temporary file beside the path, forces it to the disc and renames it over the
  // old file: false (and the old file whole) when any step fails.
  virtual bool SaveToFile(const char* path);
  virtual void SetDirection(bool storing);
  virtual bool IsStoring() const { return m_Storing; }
  virtual bool IsLoading() const { return !m_Storing; }

  // Every value crosses as a fixed number of little-endian bytes, whatever this build's widths
  // and byte order, so a save written by one build loads in another: strings as an int32
  // length and their bytes; 16 bytes as they lie; double, long, unsigned long, long long and
  // unsigned long long as 8 bytes; int, unsigned int, float, char32_t and wchar_t as 4; short
  // and unsigned short as 2; char, signed char, unsigned char and bool as 1.
  virtual CSerialStream& Serialize(std::string& value);
  virtual CSerialStream& Serialize(SerialValue16& value);
  virtual CSerialStream& Serialize(double& value);
  virtual CSerialStream& Serialize(long& value);
  virtual CSerialStream& Serialize(unsigned long& value);
  virtual CSerialStream& Serialize(long long& value);
  virtual CSerialStream& Serialize(unsigned char& value);
  virtual CSerialStream& Serialize(unsigned int& value);
  virtual CSerialStream& Serialize(signed char& value);
  virtual CSerialStream& Serialize(short& value);
  virtual CSerialStream& Serialize(int& value);
  virtual CSerialStream& Serialize(unsigned long long& value);
  virtual CSerialStream& Serialize(float& value);
  virtual CSerialStream& Serialize(char32_t& value);
  virtual CSerialStream& Serialize(wchar_t& value);
  virtual CSerialStream& Serialize(unsigned short& value);
  virtual CSerialStream& Serialize(char& value);
  // One byte; any non-zero byte loads as true.
  virtual CSerialStream& Serialize(bool& value);
  virtual CSerialStream& Serialize(CSerializable& record);
  virtual CSerialStream& Serialize(CSerialStream& nested);
  virtual void Transfer(void* bytes, uint32_t count);
  virtual void CopyFrom(const CSerialStream& other);
  virtual std::vector<uint8_t>& GetBuffer() { return m_Bytes; }
  virtual uint32_t GetPosition() const { return m_Position; }
  virtual ~CSerialStream() = default;

  // A list's element count (an int32), for records to read their lists with: a loaded count
  // that is negative or promises more elements (of at least elementBytes each) than the bytes
  // left is refused with a log line and read as 0.
  CSerialStream& SerializeCount(int& count, uint32_t elementBytes);

 protected:
  // Moves the read position past bytes a derived stream has taken itself.
  void _Advance(uint32_t count) { m_Position += count; }
  // Stores bytes at the end. Grown and copied into rather than inserted into: a save stores
  // thousands of small fields, and the general insert costs several times as much per field.
  void _Append(const void* data, size_t count) {
    if (count == 0) return;
    const size_t size = m_Bytes.size();
    m_Bytes.resize(size + count);
    std::memcpy(m_Bytes.data() + size, data, count);
  }

 private:
  // Moves the value through a Disk-wide little-endian field.
  template <class Disk, class T>
  CSerialStream& _TransferAs(T& value);

  bool m_Storing = true;
  std::vector<uint8_t> m_Bytes;
  uint32_t m_Position = 0;
};
