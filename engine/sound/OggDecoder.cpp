/*
 * Decodes an Ogg Vorbis file to 16-bit PCM, with libvorbisfile pulling its bytes through four
 * callbacks that wrap a CFile. Open binds the file to the stream state and fills in the format,
 * Read and SeekMs then work on that state, and Close takes it down. A non-null m_File marks the
 * decoder as open; methods that use the stream state test it first, since the state means
 * something only between Open and Close.
 */
#include "engine/sound/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>

struct COggDecoder::Stream {
  OggVorbis_File file{};
};

namespace {

// vorbisfile reads through the decoder's CFile.
size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  CFile* file = static_cast<CFile*>(source);
  // Size 0 returns early because the cap below divides by it. The cap keeps size times count
  // within an unsigned int.
  if (file == nullptr || size == 0) return 0;
  return file->Read(buffer, static_cast<unsigned int>(size),
                    static_cast<unsigned int>(std::min<size_t>(count, UINT_MAX / size)));
}

int CloseCallback(void* source) {
  if (source != nullptr) static_cast<CFile*>(source)->Close();
  return 0;
}

// Holes and bad links are skipped; this many in a row with nothing decoded ends the stream.
constexpr int kMaxFailuresInARow = 64;

}  // namespace

int COggDecoder::SeekSource(void* source, int64_t offset, int origin) {
  CFile* file = static_cast<CFile*>(source);
  if (file == nullptr) return -1;
  return file->Seek(offset, origin) ? 0 : -1;
}

long COggDecoder::TellSource(void* source) {
  CFile* file = static_cast<CFile*>(source);
  return file == nullptr ? -1 : static_cast<long>(file->Tell());
}

COggDecoder::COggDecoder() : m_Stream(std::make_unique<Stream>()) {}

COggDecoder::~COggDecoder() { Close(); }

bool COggDecoder::Open(const char* name) {
  Close();
  auto file = std::make_unique<CFile>();
  if (name == nullptr || !file->Open(name)) return Opened(true, nullptr);
  ov_callbacks callbacks{&ReadCallback, &SeekSource, &CloseCallback, &TellSource};
  if (ov_open_callbacks(file.get(), &m_Stream->file, nullptr, 0, callbacks) != 0)
    return Opened(false, "Ogg Vorbisとして読めません");
  // Ownership moves only after vorbisfile has accepted the file; on a refusal the local pointer
  // destroys it and the decoder stays closed.
  m_File = std::move(file);
  if (ov_seekable(&m_Stream->file) == 0) {
    Close();
    return Opened(false, "シークできません");
  }
  vorbis_info* info = ov_info(&m_Stream->file, -1);
  if (info == nullptr || info->channels <= 0 || info->rate <= 0) {
    Close();
    return Opened(false, "チャンネル数か周波数が不正です");
  }
  m_Format.wFormatTag = WAVE_FORMAT_PCM;
  m_Format.nChannels = static_cast<WORD>(info->channels);
  m_Format.nSamplesPerSec = static_cast<DWORD>(info->rate);
  m_Format.wBitsPerSample = 16;
  // Two bytes per sample: stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per second.
  m_Format.nBlockAlign = static_cast<WORD>(m_Format.nChannels * 2);
  m_Format.nAvgBytesPerSec = m_Format.nBlockAlign * m_Format.nSamplesPerSec;
  m_Format.cbSize = 0;
  SeekMs(0);
  return Opened(false, nullptr);
}

void COggDecoder::Close() {
  if (m_File != nullptr) {
    // ov_clear runs the close callback on the CFile, so it has to come before the file is
    // destroyed.
    ov_clear(&m_Stream->file);
    m_File->Close();
    m_File.reset();
  }
  m_Format = WAVEFORMATEX{};
}

int COggDecoder::GetLengthMs() {
  if (m_File == nullptr) return 0;
  // vorbisfile reports an error as a negative value, which becomes 0 below.
  double seconds = ov_time_total(&m_Stream->file, -1);
  return seconds > 0 ? static_cast<int>(seconds * 1000) : 0;
}

double COggDecoder::GetLengthSeconds() {
  if (m_File == nullptr) return 0.0;
  double seconds = ov_time_total(&m_Stream->file, -1);
  return seconds > 0 ? seconds : 0.0;
}

int COggDecoder::GetPositionMs() {
  if (m_File == nullptr) return 0;
  double seconds = ov_time_tell(&m_Stream->file);
  return seconds > 0 ? static_cast<int>(seconds * 1000) : 0;
}

bool COggDecoder::SeekMs(int ms) {
  if (m_File == nullptr) return false;
  // The integer division drops the fraction: 2750 ms seeks to 2.0 s.
  return ov_time_seek(&m_Stream->file, static_cast<double>(ms / 1000)) == 0;
}

unsigned int COggDecoder::Read(void* buffer, unsigned int bytes, bool loop, int* ended) {
  if (ended != nullptr) *ended = 0;
  if (buffer == nullptr || bytes == 0 || m_File == nullptr) return 0;
  char* out = static_cast<char*>(buffer);
  unsigned int delivered = 0;
  bool rewound = false;  // nothing decoded since the last seek to the start
  int failures = 0;
  while (delivered < bytes) {
    int want = static_cast<int>(std::min<unsigned int>(bytes - delivered, INT_MAX));
    // Little-endian, 2 bytes per sample, signed, to match m_Format. One call may deliver less than
    // was asked, hence the loop.
    long got = ov_read(&m_Stream->file, out + delivered, want, 0, 2, 1, nullptr);
    if (got > 0) {
      delivered += static_cast<unsigned int>(got);
      rewound = false;
      failures = 0;
      continue;
    }
    // The 64th failure in a row falls through to the end of the stream below. A result of 0 is the
    // regular end, where a looped read rewinds.
    if (got < 0) {
      // A hole or a bad link: nothing was written, go on behind it.
      if (++failures < kMaxFailuresInARow) continue;
    } else if (loop && !rewound && SeekMs(0)) {
      // A looped stream that yields nothing even from its start has ended for good.
      rewound = true;
      continue;
    }
    if (ended != nullptr) *ended = 1;
    break;
  }
  return delivered;
}

unsigned int COggDecoder::GetFileSize() { return m_File ? SoundFileSize(m_File->GetSize()) : 0; }
