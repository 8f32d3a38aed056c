#include "engine/sound/WaveDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

CWaveDecoder::~CWaveDecoder() { Close(); }

bool CWaveDecoder::Open(const char* name) {
  Close();
  if (name == nullptr || !m_File.Open(name)) return Opened(true, nullptr);
  char riff[4] = {};
  if (m_File.Read(riff, 1, 4) != 4 || std::memcmp(riff, "RIFF", 4) != 0) {
    Close();
    return Opened(false, "RIFFヘッダーがありません");
  }
  uint8_t fmt[16] = {};
  if (m_File.Seek(20, 0)) m_File.Read(fmt, 1, sizeof fmt);
  m_Format.wFormatTag = Le16(fmt);
  m_Format.nChannels = Le16(fmt + 2);
  m_Format.nSamplesPerSec = Le32(fmt + 4);
  m_Format.nAvgBytesPerSec = Le32(fmt + 8);
  m_Format.nBlockAlign = Le16(fmt + 12);
  m_Format.wBitsPerSample = Le16(fmt + 14);
  m_Format.cbSize = 0;
  // Without its data the file is closed again; that is a damaged file, though Open stands.
  Opened(false, _FindDataChunk() ? nullptr : "dataチャンクがありません");
  return true;
}

void CWaveDecoder::Close() {
  m_File.Close();
  m_Format = WAVEFORMATEX{};
  m_DataSize = 0;
  m_DataStart = 0;
}

bool CWaveDecoder::_FindDataChunk() {
  // Only words with a size field and at least one byte after them count; a RIFF file addresses
  // 32 bits, so no data start lies past them.
  const int64_t size = std::min<int64_t>(m_File.GetSize(), UINT32_MAX);
  constexpr uint32_t kFirst = 36;
  constexpr uint32_t kBlock = 64 * 1024;
  std::vector<uint8_t> block;
  for (int64_t base = kFirst; base + 8 < size; base += kBlock) {
    uint32_t want = static_cast<uint32_t>(std::min<int64_t>(kBlock + 8, size - base));
    block.assign(want, 0);
    if (!m_File.Seek(base, 0)) break;
    uint32_t got = m_File.Read(block.data(), 1, want);
    for (uint32_t o = 0; o + 8 <= got && o < kBlock; o += 4) {
      if (base + o + 8 >= size) break;
      if (std::memcmp(block.data() + o, "data", 4) != 0) continue;
      m_DataSize = Le32(block.data() + o + 4);
      m_DataStart = static_cast<uint32_t>(base + o + 8);
      if (!m_File.Seek(m_DataStart, 0)) break;
      return true;
    }
  }
  Close();
  return false;
}

unsigned int CWaveDecoder::GetFileSize() { return m_File.IsOpen() ? SoundFileSize(m_File.GetSize()) : 0; }

bool CWaveDecoder::IsOpen() { return m_File.IsOpen(); }

int CWaveDecoder::GetLengthMs() {
  if (m_Format.nAvgBytesPerSec == 0) return 0;
  return static_cast<int>(static_cast<uint64_t>(m_DataSize) * 1000 / m_Format.nAvgBytesPerSec);
}

double CWaveDecoder::GetLengthSeconds() { return GetLengthMs() / 1000; }

int CWaveDecoder::GetPositionMs() {
  if (m_Format.nAvgBytesPerSec == 0 || !m_File.IsOpen()) return 0;
  const int64_t position = m_File.Tell();
  if (position < static_cast<int64_t>(m_DataStart)) return 0;
  return static_cast<int>(static_cast<uint64_t>(position - m_DataStart) * 1000 / m_Format.nAvgBytesPerSec);
}

bool CWaveDecoder::SeekMs(int ms) {
  if (!m_File.IsOpen() || !_FindDataChunk()) return false;
  if (m_Format.nAvgBytesPerSec == 0 || ms <= 0) return true;
  uint64_t offset = static_cast<uint64_t>(m_Format.nAvgBytesPerSec) * static_cast<uint64_t>(ms) / 1000;
  if (m_Format.nBlockAlign != 0) offset -= offset % m_Format.nBlockAlign;
  // A time past the end lands past the data; Read then starts over from the data start.
  return m_File.Seek(static_cast<int64_t>(m_DataStart + offset), 0);
}

unsigned int CWaveDecoder::Read(void* buffer, unsigned int bytes, bool loop, int* ended) {
  if (ended != nullptr) *ended = 0;
  if (buffer == nullptr || bytes == 0 || !m_File.IsOpen()) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (m_DataSize == 0) {
    if (ended != nullptr) *ended = 1;
    return 0;
  }
  const int64_t end = static_cast<int64_t>(m_DataStart) + m_DataSize;
  unsigned int delivered = 0;
  bool freshStart = false;  // reading from the data start after a wrap
  while (delivered < bytes) {
    unsigned int remaining = bytes - delivered;
    int64_t position = m_File.Tell();
    if (position < 0) break;
    int64_t left = std::max<int64_t>(0, end - position);
    unsigned int want = static_cast<unsigned int>(std::min<int64_t>(remaining, left));
    // The count really read: a file shorter than its "data" size ends where its bytes do.
    unsigned int got = want > 0 ? m_File.Read(out + delivered, 1, want) : 0;
    delivered += got;
    if (got == remaining) return delivered;
    // Back to the data start: the chunk was found at open, and the file does not change.
    if (!m_File.Seek(m_DataStart, 0)) break;
    if (!loop || (freshStart && got == 0)) {
      if (ended != nullptr) *ended = 1;
      return delivered;
    }
    freshStart = true;
  }
  if (ended != nullptr) *ended = 1;
  return delivered;
}

uint32_t CWaveDecoder::BytesToMs(uint32_t bytes) const {
  if (m_Format.nAvgBytesPerSec == 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(bytes) * 1000 / m_Format.nAvgBytesPerSec);
}

uint32_t CWaveDecoder::MsToBytes(uint32_t ms) const {
  return static_cast<uint32_t>(static_cast<uint64_t>(m_Format.nAvgBytesPerSec) * ms / 1000);
}
