/*
 * Forwards the decoder calls to one inner decoder, which Open either takes ready-made from the
 * read-ahead or creates from the name's extension. A failed Open leaves no inner decoder, so the
 * queries then answer zero, false or null, just as they do before the first open. Missing files
 * and unreadable ones are logged through separate first-time checks.
 */
#include "engine/sound/SoundFile.h"

#include <string>
#include <utility>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/LoadReport.h"
#include "engine/foundation/PathUtil.h"
#include "engine/sound/OggDecoder.h"
#include "engine/sound/SoundReadAhead.h"
#include "engine/sound/WaveDecoder.h"

CSoundFile::~CSoundFile() { Close(); }

std::unique_ptr<CSoundDecoder> CSoundFile::_CreateDecoder(const char* name) {
  std::string base, extension;
  SplitFileName(name != nullptr ? name : "", base, extension);
  if (ToLowerSjis(extension) == "ogg") return std::make_unique<COggDecoder>();
  return std::make_unique<CWaveDecoder>();
}

bool CSoundFile::Open(const char* name) {
  // The old decoder goes first, so a failed open cannot leave the previous sound readable.
  Close();
  if (name != nullptr) {
    m_Decoder = GetSoundReadAhead().Take(name);
    if (m_Decoder != nullptr) return true;
  }
  m_Decoder = _CreateDecoder(name);
  const bool opened = m_Decoder->Open(name);
  // A true answer from Open is not enough: a decoder that reports a failure text is refused as
  // well.
  if (opened && m_Decoder->GetFailure() == nullptr) return true;
  const char* shown = name != nullptr ? name : "";
  if (m_Decoder->IsMissing()) {
    if (IsFirstMissingOf(DataKind::kSound)) DebugPrintf("CSoundFile::Open() 音声ファイルがありません[%s]", shown);
  } else if (IsFirstFailureOf(shown)) {
    DebugPrintf("CSoundFile::Open() 音声を読み込めません[%s] %s", shown, m_Decoder->GetFailure());
  }
  // Comes after the logging because the messages still ask the decoder what went wrong.
  Close();
  return false;
}

void CSoundFile::Close() {
  if (m_Decoder != nullptr) m_Decoder->Close();
  m_Decoder.reset();
}

int CSoundFile::GetLengthMs() { return m_Decoder ? m_Decoder->GetLengthMs() : 0; }
double CSoundFile::GetLengthSeconds() { return m_Decoder ? m_Decoder->GetLengthSeconds() : 0.0; }
const WAVEFORMATEX* CSoundFile::GetFormat() { return m_Decoder ? m_Decoder->GetFormat() : nullptr; }
int CSoundFile::GetPositionMs() { return m_Decoder ? m_Decoder->GetPositionMs() : 0; }
bool CSoundFile::SeekMs(int ms) { return m_Decoder && m_Decoder->SeekMs(ms); }

unsigned int CSoundFile::Read(void* buffer, unsigned int bytes, bool loop, int* ended) {
  if (m_Decoder == nullptr) {
    // Written even without a decoder, so the caller does not read an unset flag.
    if (ended != nullptr) *ended = 0;
    return 0;
  }
  return m_Decoder->Read(buffer, bytes, loop, ended);
}

unsigned int CSoundFile::GetFileSize() { return m_Decoder ? m_Decoder->GetFileSize() : 0; }
bool CSoundFile::IsOpen() { return m_Decoder && m_Decoder->IsOpen(); }
int CSoundFile::GetType() { return m_Decoder ? m_Decoder->GetType() : 0; }
