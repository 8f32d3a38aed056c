/*
 * Holds a sound's PCM bytes and adds them, scaled and resampled, to a mixer's float stereo output.
 * Create checks a description and the constructor registers the buffer with the mixer, which then
 * pulls sound through MixInto; the application writes through the pointers Lock gives and sets
 * state that the next chunk picks up. The play cursor is a 32.32 fixed-point frame number shared
 * by both mixing paths, the notifications and the fading tail. m_Lock guards it, and where the
 * mixer's own lock is needed too, that one is taken first.
 */
#include "platform/dsound/SecondaryBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/DeviceHooks.h"
#include "platform/kernel/Sync.h"

const IID IID_IDirectSoundNotify = {0x56454C4Du, 0x0D50, 0x4E01, {0x8A, 0x17, 0x53, 0x4F, 0x55, 0x4E, 0x44, 0x4E}};

namespace platform {
namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;

// The notification interface shares the buffer's life: it holds a reference to it.
class Notify final : public ComObject<IDirectSoundNotify> {
 public:
  explicit Notify(SecondaryBuffer* buffer) : m_Buffer(buffer) { m_Buffer->AddRef(); }
  HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override {
    return m_Buffer->SetNotificationPositions(count, positions);
  }

 protected:
  ~Notify() override { m_Buffer->Release(); }

 private:
  SecondaryBuffer* m_Buffer;
};

// 1/100 dB to a gain; -10000 (and below) is silence.
float Gain(LONG hundredths) {
  if (hundredths <= DSBVOLUME_MIN) return 0.0f;
  // Gains are amplitudes, so 20 dB is a factor of ten and hundredths of a dB divide by 2000: -600
  // gives 10^-0.3, about 0.501.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Both widths come out on the 16-bit scale, so the mixing code needs no case for them: an 8-bit
// sample is unsigned around 128, and 255 becomes 127 * 256 = 32512.
template <int Channels, int Bits>
inline void ReadFrame(const uint8_t* data, uint32_t frame, float& left, float& right) {
  const uint8_t* p = data + static_cast<size_t>(frame) * Channels * (Bits / 8);
  if constexpr (Bits == 16) {
    left = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
    right = Channels == 2 ? static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)))) : left;
  } else {
    left = static_cast<float>((p[0] - 128) * 256);
    right = Channels == 2 ? static_cast<float>((p[1] - 128) * 256) : left;
  }
}

struct ResampleState {
  uint64_t position;  // 32.32 frames
  uint32_t frames;
  bool looping;
  bool playing;
  float left, right, stepLeft, stepRight;
};

// Linear interpolation between neighbouring frames, with the gains moving by a step per frame
// (a volume or pan change is spread over one output chunk instead of clicking). Answers the
// frames of output written.
template <int Channels, int Bits>
int MixResampled(const uint8_t* data, ResampleState& s, uint64_t step, float* out, int frames) {
  const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
  int i = 0;
  for (; i < frames && s.playing; ++i) {
    uint32_t index = static_cast<uint32_t>(s.position >> 32);
    // The last frame's neighbour is frame 0 when looping, so the seam is interpolated too; a
    // one-shot sound holds its last frame instead of reading past the data.
    uint32_t next = index + 1 < s.frames ? index + 1 : (s.looping ? 0 : index);
    float fraction = static_cast<float>(static_cast<uint32_t>(s.position)) * (1.0f / 4294967296.0f);
    float l0, r0, l1, r1;
    ReadFrame<Channels, Bits>(data, index, l0, r0);
    ReadFrame<Channels, Bits>(data, next, l1, r1);
    out[2 * i] += (l0 + (l1 - l0) * fraction) * s.left;
    out[2 * i + 1] += (r0 + (r1 - r0) * fraction) * s.right;
    s.left += s.stepLeft;
    s.right += s.stepRight;
    s.position += step;
    if (s.position >= end) {
      if (s.looping) {
        // The remainder keeps the overshoot, so the pitch does not jump at the seam, and it copes
        // with a step longer than the whole buffer. With 4 frames, 3.5 plus 1 gives 4.5 and wraps
        // to 0.5.
        s.position %= end;
      } else {
        s.position = 0;
        s.playing = false;
      }
    }
  }
  return i;
}

// What a stopped buffer was playing from its cursor, copied out so the buffer is free at once,
// and faded on the mixer's clock: the k-th gain pair holds for the k-th millisecond of output.
class FadingTail final : public MixTail {
 public:
  // The data must begin with the frame the cursor was in, since the start is given by the cursor's
  // fraction alone.
  FadingTail(std::vector<uint8_t> data, int channels, int bits, uint64_t fraction, uint64_t step,
             std::vector<float> left, std::vector<float> right)
      : m_Data(std::move(data)),
        m_Channels(channels),
        m_Bits(bits),
        m_Step(step),
        m_Left(std::move(left)),
        m_Right(std::move(right)) {
    // Not looping even for a looping buffer, because _TakeTail has already laid the wrapped frames
    // out in a row. The zero gains are overwritten by MixInto before each stretch is mixed.
    m_State = ResampleState{fraction, static_cast<uint32_t>(m_Data.size() / static_cast<size_t>(channels * bits / 8)),
                            false, true, 0.0f, 0.0f, 0.0f, 0.0f};
  }

  bool MixInto(float* out, int frames, int rate) override {
    if (rate <= 0) return true;
    const uint64_t r = static_cast<uint64_t>(rate);
    int done = 0;
    while (done < frames && m_State.playing) {
      const uint64_t ms = m_Out * 1000 / r;
      if (ms >= m_Left.size()) return false;
      // The first output frame of the next millisecond, rounded up. At 44100 Hz millisecond 0 ends
      // at (44100 + 999) / 1000 = 45, the first frame for which m_Out * 1000 / r is 1, so a
      // stretch has at least one frame and the loop moves on.
      const uint64_t segmentEnd = ((ms + 1) * r + 999) / 1000;
      const int n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(frames - done), segmentEnd - m_Out));
      m_State.left = m_Left[ms];
      m_State.right = m_Right[ms];
      const int mixed = _Mix(out + 2 * done, n);
      done += mixed;
      m_Out += static_cast<uint64_t>(mixed);
    }
    return m_State.playing && m_Out * 1000 / r < m_Left.size();
  }

 private:
  int _Mix(float* out, int frames) {
    if (m_Bits == 16)
      return m_Channels == 2 ? MixResampled<2, 16>(m_Data.data(), m_State, m_Step, out, frames)
                             : MixResampled<1, 16>(m_Data.data(), m_State, m_Step, out, frames);
    return m_Channels == 2 ? MixResampled<2, 8>(m_Data.data(), m_State, m_Step, out, frames)
                           : MixResampled<1, 8>(m_Data.data(), m_State, m_Step, out, frames);
  }

  std::vector<uint8_t> m_Data;
  int m_Channels, m_Bits;
  uint64_t m_Step;
  std::vector<float> m_Left, m_Right;
  ResampleState m_State{};
  uint64_t m_Out = 0;  // output frames mixed so far
};

}  // namespace

HRESULT SecondaryBuffer::Create(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc, IDirectSoundBuffer** out) {
  const WAVEFORMATEX* f = desc.lpwfxFormat;
  if (f == nullptr) return DSERR_INVALIDPARAM;
  // The block size must agree with channels and bits, because ReadFrame strides by those two while
  // cursors and copies use nBlockAlign.
  if (f->wFormatTag != WAVE_FORMAT_PCM || (f->nChannels != 1 && f->nChannels != 2) ||
      (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) || f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
      f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX)
    return DSERR_BADFORMAT;
  // The format has been checked by now, so nBlockAlign is not zero. At least one whole frame must
  // fit, since other methods divide by m_Frames.
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX || desc.dwBufferBytes < f->nBlockAlign)
    return DSERR_INVALIDPARAM;
  if ((desc.dwFlags & DSBCAPS_LOCHARDWARE) && (desc.dwFlags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
  auto* buffer = new SecondaryBuffer(std::move(mixer), desc);
  *out = buffer;
  return DS_OK;
}

// Copies the format, so the description may go once Create returns. m_Frames rounds down, and
// bytes beyond the last whole frame can be written but are not played: 4098 bytes in blocks of 4
// make 1024 frames and leave 2 bytes.
SecondaryBuffer::SecondaryBuffer(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc)
    : m_Mixer(std::move(mixer)),
      m_Data(desc.dwBufferBytes, 0),
      m_Format(*desc.lpwfxFormat),
      m_Flags(desc.dwFlags),
      m_Frames(desc.dwBufferBytes / desc.lpwfxFormat->nBlockAlign),
      m_Frequency(desc.lpwfxFormat->nSamplesPerSec) {
  m_Format.cbSize = 0;
  CountSoundBuffer(1);
  // Last, because from here on the mixer can call MixInto.
  m_Mixer->Add(this);
}

SecondaryBuffer::~SecondaryBuffer() {
  // Once out of the list the mixer cannot reach the buffer any more.
  m_Mixer->Remove(this);
  CountSoundBuffer(-1);
}

// Answers for the notification interface alone, and just when the buffer was created with
// DSBCAPS_CTRLPOSITIONNOTIFY. Each success makes a new Notify, whose reference keeps the buffer
// alive.
HRESULT SecondaryBuffer::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!(riid == IID_IDirectSoundNotify) || !(m_Flags & DSBCAPS_CTRLPOSITIONNOTIFY) || NotifyQueryFails())
    return E_NOINTERFACE;
  *object = static_cast<IDirectSoundNotify*>(new Notify(this));
  return S_OK;
}

DWORD SecondaryBuffer::_WriteLeadFrames() const {
  // About 10 ms: what a mixer that has already taken its next chunk may still read.
  DWORD lead = std::max<DWORD>(1, m_Frequency / 100);
  // Less than a full turn, or the write cursor would come round to the play cursor or pass it.
  // 44100 Hz gives 441 frames; a buffer of 100 frames limits that to 99, and one of a single frame
  // to 0.
  return std::min<DWORD>(lead, m_Frames - 1);
}

HRESULT SecondaryBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
  std::lock_guard<std::mutex> guard(m_Lock);
  DWORD frame = static_cast<DWORD>(m_Position >> 32);
  // A stopped or lost buffer has no frames about to be read, so both cursors agree. Otherwise the
  // lead wraps: at 44100 Hz, frame 900 of 1000 gives 1341 % 1000 = 341.
  DWORD ahead = m_Playing && !m_Lost ? (frame + _WriteLeadFrames()) % m_Frames : frame;
  if (play != nullptr) *play = frame * m_Format.nBlockAlign;
  if (write != nullptr) *write = ahead * m_Format.nBlockAlign;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  if (format == nullptr) {
    if (written == nullptr) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_Lock);
  *format = m_Format;
  if (written != nullptr) *written = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT SecondaryBuffer::GetVolume(LONG* volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> guard(m_Lock);
  *volume = m_Volume;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetPan(LONG* pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if (!(m_Flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> guard(m_Lock);
  *pan = m_Pan;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetFrequency(LPDWORD frequency) {
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  if (!(m_Flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> guard(m_Lock);
  *frequency = m_Frequency;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetStatus(LPDWORD status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  // Losing the buffer does not clear m_Playing, so playing and lost can be reported together;
  // looping is reported just while playing.
  std::lock_guard<std::mutex> guard(m_Lock);
  *status = (m_Playing ? DSBSTATUS_PLAYING : 0) | (m_Playing && m_Looping ? DSBSTATUS_LOOPING : 0) |
            (m_Lost ? DSBSTATUS_BUFFERLOST : 0);
  return DS_OK;
}

// Hands out pointers straight into m_Data, so Unlock has nothing to copy back. m_Lock is held for
// this call alone, not until Unlock, and the mixer goes on meanwhile.
HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                              LPDWORD secondBytes, DWORD flags) {
  if (first == nullptr || firstBytes == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Lost) return DSERR_BUFFERLOST;
  DWORD size = static_cast<DWORD>(m_Data.size());
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD frame = static_cast<DWORD>(m_Position >> 32);
    offset = (m_Playing ? (frame + _WriteLeadFrames()) % m_Frames : frame) * m_Format.nBlockAlign;
  }
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // With 4096 bytes, offset 4000 and 200 bytes asked for, the head is 96 bytes and the second part
  // 104 from the start. A caller without a second pointer gets just the head.
  DWORD head = std::min(bytes, size - offset);
  *first = m_Data.data() + offset;
  *firstBytes = head;
  if (second != nullptr) *second = bytes > head ? m_Data.data() : nullptr;
  if (secondBytes != nullptr) *secondBytes = second != nullptr ? bytes - head : 0;
  return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const uint8_t* begin = m_Data.data();
  const uint8_t* end = begin + m_Data.size();
  auto inside = [&](LPVOID p, DWORD n) {
    if (p == nullptr) return n == 0;
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= begin && b <= end && n <= static_cast<size_t>(end - b);
  };
  if (first == nullptr || !inside(first, firstBytes) || !inside(second, secondBytes)) return DSERR_INVALIDPARAM;
  return DS_OK;
}

// Goes on from m_Position, wherever Stop or SetCurrentPosition left it. On a buffer already
// playing it changes the looping alone.
HRESULT SecondaryBuffer::Play(DWORD, DWORD, DWORD flags) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Lost) return DSERR_BUFFERLOST;
  if (!m_Playing) {
    // A buffer starts at the gains it was set to; only changes while playing glide.
    m_MixedLeft = m_Left;
    m_MixedRight = m_Right;
  }
  m_Playing = true;
  m_Looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
  std::lock_guard<std::mutex> guard(m_Lock);
  _Stop();
  return DS_OK;
}

void SecondaryBuffer::_Stop() {
  bool was = m_Playing;
  m_Playing = false;
  // Zero frames passed means no offset counts as reached, so just the stop entries are signalled,
  // and none if the buffer was already stopped.
  if (was) _Notify(m_Position >> 32, 0, true);
}

HRESULT SecondaryBuffer::StopFading(const LONG* volumes, DWORD count) {
  if (count > 0 && volumes == nullptr) return DSERR_INVALIDPARAM;
  // The mixer's lock first, as when it mixes: the buffer stops and its tail starts between the
  // same two chunks.
  m_Mixer->HandOff([&](int rate) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Before _Stop, since _TakeTail gives nothing for a buffer that is not playing.
    std::unique_ptr<MixTail> tail = _TakeTail(volumes, count, rate);
    _Stop();
    return tail;
  });
  return DS_OK;
}

std::unique_ptr<MixTail> SecondaryBuffer::_TakeTail(const LONG* volumes, DWORD count, int rate) {
  if (!m_Playing || m_Lost || count == 0 || rate <= 0) return nullptr;
  const uint64_t step = (static_cast<uint64_t>(m_Frequency) << 32) / static_cast<uint64_t>(rate);
  const uint64_t outFrames = (static_cast<uint64_t>(count) * static_cast<uint64_t>(rate) + 999) / 1000;
  // The copy starts at a whole frame, so just the fraction is carried over. For 441 output frames
  // at half a frame each from fraction 0, wanted becomes 220 + 2 = 222.
  const uint64_t fraction = m_Position & (kOne - 1);
  // The frames the tail will read, and the one after for the interpolation.
  uint64_t wanted = ((fraction + outFrames * step) >> 32) + 2;
  const uint32_t first = static_cast<uint32_t>(m_Position >> 32);
  // A one-shot sound has nothing after its last frame; a looping one may want more than the whole
  // buffer and is copied round several times.
  if (!m_Looping) wanted = std::min<uint64_t>(wanted, m_Frames - first);
  const size_t frameBytes = m_Format.nBlockAlign;
  std::vector<uint8_t> data(static_cast<size_t>(wanted) * frameBytes);
  // Copies run by run, each ending at the ring's end at the latest: 222 frames from frame 900 of
  // 1000 are 100 and then 122.
  for (uint64_t i = 0; i < wanted;) {
    const uint32_t at = static_cast<uint32_t>((first + i) % m_Frames);
    const uint64_t run = std::min<uint64_t>(wanted - i, m_Frames - at);
    std::memcpy(data.data() + i * frameBytes, m_Data.data() + static_cast<size_t>(at) * frameBytes, run * frameBytes);
    i += run;
  }
  // The pan carries on, but m_Volume is left out: the given volumes take its place.
  const float panLeft = m_Pan > 0 ? Gain(-m_Pan) : 1.0f;
  const float panRight = m_Pan < 0 ? Gain(m_Pan) : 1.0f;
  std::vector<float> left(count), right(count);
  for (DWORD k = 0; k < count; ++k) {
    const float gain = Gain(std::clamp<LONG>(volumes[k], DSBVOLUME_MIN, DSBVOLUME_MAX));
    left[k] = gain * panLeft;
    right[k] = gain * panRight;
  }
  return std::make_unique<FadingTail>(std::move(data), m_Format.nChannels, m_Format.wBitsPerSample, fraction, step,
                                      std::move(left), std::move(right));
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD position) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (position >= m_Data.size()) return DSERR_INVALIDPARAM;
  // Rounds down to a whole frame and drops the fraction. An offset behind the last whole frame
  // goes to that frame: 4097 in 4098 bytes of 4-byte blocks is 1024, limited to 1023.
  m_Position = static_cast<uint64_t>(std::min<DWORD>(position / m_Format.nBlockAlign, m_Frames - 1)) << 32;
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
  if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Volume = volume;
  // Changes the target gains alone; MixInto glides to them over its next chunk.
  _UpdateGains();
  return DS_OK;
}

HRESULT SecondaryBuffer::SetPan(LONG pan) {
  if (!(m_Flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Pan = pan;
  _UpdateGains();
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
  if (!(m_Flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  // Before the range check, because DSBFREQUENCY_ORIGINAL is 0 and would be refused by it.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = m_Format.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Frequency = frequency;
  return DS_OK;
}

HRESULT SecondaryBuffer::Restore() {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (!m_Lost) return DS_OK;
  // The memory went with the loss: the owner writes the sound again.
  m_Lost = false;
  m_Playing = false;
  std::fill(m_Data.begin(), m_Data.end(), 0);
  return DS_OK;
}

void SecondaryBuffer::Lose() {
  std::lock_guard<std::mutex> guard(m_Lock);
  // The other state stays, but Lock, Play and MixInto turn away until Restore.
  m_Lost = true;
}

// Volume -600 with pan 1000 gives a right gain of 0.501 and a left one of 0.501 * 0.316, about
// 0.158.
void SecondaryBuffer::_UpdateGains() {
  float gain = Gain(m_Volume);
  // A pan attenuates the other side only.
  m_Left = gain * (m_Pan > 0 ? Gain(-m_Pan) : 1.0f);
  m_Right = gain * (m_Pan < 0 ? Gain(m_Pan) : 1.0f);
}

HRESULT SecondaryBuffer::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) {
  if (count > 0 && positions == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Playing) return DSERR_INVALIDCALL;
  // The whole list is checked first, so one bad offset leaves the old entries in place.
  for (DWORD i = 0; i < count; ++i)
    if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= m_Data.size()) return DSERR_INVALIDPARAM;
  m_Notifications.assign(positions, positions + count);
  return DS_OK;
}

void SecondaryBuffer::_Notify(uint64_t fromFrame, uint64_t frames, bool stopped) {
  for (const DSBPOSITIONNOTIFY& n : m_Notifications) {
    if (n.dwOffset == DSBPN_OFFSETSTOP) {
      if (stopped) SetEvent(n.hEventNotify);
      continue;
    }
    // Reached when the offset lies in (from, from + frames], around the ring.
    uint64_t target = n.dwOffset / m_Format.nBlockAlign;
    // m_Frames is added so the unsigned subtraction cannot go below zero. From frame 90 of 100,
    // target 10 is (10 + 100 - 90) % 100 = 20 ahead and is reached by a chunk of 30. Target 90 has
    // distance 0 and counts just when the chunk makes a full round.
    uint64_t distance = (target + m_Frames - fromFrame % m_Frames) % m_Frames;
    if (frames >= m_Frames || (distance > 0 && distance <= frames))
      SetEvent(n.hEventNotify);
  }
}

void SecondaryBuffer::MixInto(float* out, int frames, int rate) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (!m_Playing || m_Lost || rate <= 0 || frames <= 0) return;
  const uint64_t step = (static_cast<uint64_t>(m_Frequency) << 32) / static_cast<uint64_t>(rate);
  const uint64_t startFrame = m_Position >> 32;
  const int channels = m_Format.nChannels;
  const int bits = m_Format.wBitsPerSample;
  bool ramp = m_MixedLeft != m_Left || m_MixedRight != m_Right;
  uint64_t advanced = 0;  // frames of the buffer passed
  // Frames map one to one on the output and the gains stand still, so no interpolation is needed.
  // A leftover fraction rules this out even at equal rates.
  if (!ramp && step == kOne && static_cast<uint32_t>(m_Position) == 0) {
    int done = 0;
    uint32_t frame = static_cast<uint32_t>(startFrame);
    while (done < frames && m_Playing) {
      int n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(frames - done), m_Frames - frame));
      MixSameRate(m_Data.data() + static_cast<size_t>(frame) * m_Format.nBlockAlign, channels, bits, n, m_Left,
                  m_Right, out + 2 * done);
      done += n;
      frame += n;
      advanced += static_cast<uint64_t>(n);
      if (frame >= m_Frames) {
        frame = 0;
        if (!m_Looping) m_Playing = false;
      }
    }
    m_Position = static_cast<uint64_t>(frame) << 32;
  } else {
    // The gains move from where the last chunk ended to the new targets in equal steps; without a
    // change the steps are 0.
    ResampleState s{m_Position, m_Frames, m_Looping, true, m_MixedLeft, m_MixedRight,
                    (m_Left - m_MixedLeft) / static_cast<float>(frames), (m_Right - m_MixedRight) / static_cast<float>(frames)};
    int done;
    if (bits == 16)
      done = channels == 2 ? MixResampled<2, 16>(m_Data.data(), s, step, out, frames)
                           : MixResampled<1, 16>(m_Data.data(), s, step, out, frames);
    else
      done = channels == 2 ? MixResampled<2, 8>(m_Data.data(), s, step, out, frames)
                           : MixResampled<1, 8>(m_Data.data(), s, step, out, frames);
    // Counted from the cursor's fraction too, or a frame crossed by two chunks' halves is missed.
    advanced = s.playing ? ((m_Position & (kOne - 1)) + static_cast<uint64_t>(done) * step) >> 32
                         : m_Frames - startFrame;
    m_Position = s.position;
    m_Playing = s.playing;
  }
  // Set to the targets outright, which drops the rounding of the steps and covers a sound that
  // ended mid-chunk.
  m_MixedLeft = m_Left;
  m_MixedRight = m_Right;
  // m_Playing was true on entry, so false here means the sound ended in this chunk and the stop
  // entries are signalled.
  if (!m_Notifications.empty()) _Notify(startFrame, advanced, !m_Playing);
}

}  // namespace platform
