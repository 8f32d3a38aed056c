#include "platform/dshow/MoviePlayback.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/dshow/FfmpegLibrary.h"
#include "platform/dsound/Mixer.h"
#include "platform/kernel/JobThread.h"

namespace platform::dshow {
namespace {

// What is decoded ahead of the clock: enough to ride out a slow packet, bounded so that a file
// whose streams are badly interleaved (or damaged) cannot take all memory.
constexpr size_t kPicturesWanted = 4;
constexpr size_t kPicturesMax = 64;
constexpr double kAudioWanted = 0.5;
constexpr double kAudioMax = 8.0;
// Sound that has not been mixed for this long no longer drives the clock (a paused device, the
// tests' manual clock, an underrun that would otherwise stall the picture for good).
constexpr int64_t kAudioStaleUs = 300000;
constexpr int kIoBufferBytes = 32768;

// The wall clock.
platform::TestableClock g_WallClock;
int64_t NowUs() { return g_WallClock.NowUs(); }

float GainOf(LONG hundredths) {
  if (hundredths <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

}  // namespace

std::atomic<bool> MoviePlayback::s_FreeRun{false};
std::atomic<int> MoviePlayback::s_Live{0};

// The movie's sound as the mixer takes it: stereo 16-bit frames at the output rate, with the
// movie time of the first frame kept, played at the graph's rate by stepping through them.
class MoviePlayback::Audio final : public platform::MixSource {
 public:
  void MixInto(float* stereo, int frames, int rate) override {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Running || rate <= 0 || m_Rate <= 0) return;
    const int64_t now = NowUs();
    const size_t available = m_Samples.size() / 2 - m_Head;
    const double step = m_PlayRate * m_Rate / rate;
    const double chunkStart = m_HeadTime + m_Frac / m_Rate;
    int i = 0;
    for (; i < frames; ++i) {
      const size_t index = static_cast<size_t>(m_Frac);
      if (index + 1 >= available) break;
      const int16_t* p = &m_Samples[(m_Head + index) * 2];
      const float f = static_cast<float>(m_Frac - static_cast<double>(index));
      stereo[2 * i] += (p[0] + (p[2] - p[0]) * f) * m_Left;
      stereo[2 * i + 1] += (p[1] + (p[3] - p[1]) * f) * m_Right;
      m_Frac += step;
    }
    _Consume(std::min(static_cast<size_t>(m_Frac), available));
    m_ChunkStart = chunkStart;
    m_ChunkSpan = static_cast<double>(i) / rate;
    m_ChunkWall = now;
    if (i > 0) m_LastConsumed = now;
  }
  void Lose() override {}

  void SetOutputRate(int rate) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Rate = rate;
  }
  int OutputRate() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Rate;
  }

  // Frames whose first one belongs at the movie time. The first block after a reset is lined
  // up with the reset's time: a gap is filled with silence, an overlap cut off.
  void Append(const int16_t* samples, int frames, double time) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (frames <= 0 || m_Rate <= 0) return;
    if (!m_Aligned) {
      const double end = m_HeadTime + static_cast<double>(m_Samples.size() / 2 - m_Head) / m_Rate;
      if (time > end + 0.02) {
        const size_t silence = static_cast<size_t>(std::min(time - end, 5.0) * m_Rate);
        m_Samples.insert(m_Samples.end(), silence * 2, 0);
      } else if (time < end - 0.02) {
        const int cut = static_cast<int>((end - time) * m_Rate);
        if (cut >= frames) return;
        samples += static_cast<size_t>(cut) * 2;
        frames -= cut;
      }
      m_Aligned = true;
    }
    m_Samples.insert(m_Samples.end(), samples, samples + static_cast<size_t>(frames) * 2);
  }

  void Reset(double time) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Samples.clear();
    m_Head = 0;
    m_Frac = 0;
    m_HeadTime = time;
    m_Aligned = false;
  }

  double Buffered() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Rate > 0 ? static_cast<double>(m_Samples.size() / 2 - m_Head) / m_Rate : 0.0;
  }
  bool Empty() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Samples.size() / 2 - m_Head < 2;
  }

  // Sound the clock has passed without it being heard is dropped.
  void TrimBefore(double time) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Rate <= 0 || time <= m_HeadTime) return;
    const size_t available = m_Samples.size() / 2 - m_Head;
    _Consume(std::min(static_cast<size_t>((time - m_HeadTime) * m_Rate), available));
    m_Frac = 0;
  }

  void SetRunning(bool running) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Running = running;
  }
  void SetPlayRate(double rate) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_PlayRate = rate;
  }
  void SetGains(LONG volume, LONG balance) {
    std::lock_guard<std::mutex> guard(m_Lock);
    const float gain = GainOf(volume);
    m_Left = gain * (balance > 0 ? GainOf(-balance) : 1.0f);
    m_Right = gain * (balance < 0 ? GainOf(balance) : 1.0f);
  }

  // The time of what is being heard: the start of the block last mixed, moved on by the wall
  // time since, within that block.
  double Clock(int64_t now) {
    std::lock_guard<std::mutex> guard(m_Lock);
    const double elapsed = std::clamp(static_cast<double>(now - m_ChunkWall) / 1e6, 0.0, m_ChunkSpan / m_PlayRate);
    return m_ChunkStart + elapsed * m_PlayRate;
  }
  // The clock carries on from this time until the next block is mixed.
  void Resync(double time, int64_t now) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ChunkStart = time;
    m_ChunkSpan = 0;
    m_ChunkWall = now;
    m_LastConsumed = now;
  }
  bool HeardRecently(int64_t now) {
    std::lock_guard<std::mutex> guard(m_Lock);
    return now - m_LastConsumed < kAudioStaleUs;
  }

 private:
  void _Consume(size_t frames) {
    m_Head += frames;
    m_Frac -= static_cast<double>(frames);
    if (m_Frac < 0) m_Frac = 0;
    m_HeadTime += static_cast<double>(frames) / m_Rate;
    if (m_Head > 65536) {
      m_Samples.erase(m_Samples.begin(), m_Samples.begin() + static_cast<std::ptrdiff_t>(m_Head * 2));
      m_Head = 0;
    }
  }

  std::mutex m_Lock;
  int m_Rate = 0;
  std::vector<int16_t> m_Samples;
  size_t m_Head = 0;
  double m_Frac = 0;
  double m_HeadTime = 0;
  bool m_Aligned = false;
  bool m_Running = false;
  double m_PlayRate = 1.0;
  float m_Left = 1.0f;
  float m_Right = 1.0f;
  double m_ChunkStart = 0;
  double m_ChunkSpan = 0;
  int64_t m_ChunkWall = 0;
  int64_t m_LastConsumed = 0;
};

// FFmpeg's objects for one file, read through our own I/O over the opened file, so a path is
// only ever a file (never a protocol) and a container cannot make FFmpeg open other files.
struct MoviePlayback::Decoder {
  explicit Decoder(const FfmpegLibrary* library) : av(library) {}
  ~Decoder() {
    av->swr_free(&swr);
    av->av_channel_layout_uninit(&swrLayout);
    av->av_frame_free(&frame);
    av->av_packet_free(&packet);
    av->avcodec_free_context(&video);
    av->avcodec_free_context(&audio);
    av->avformat_close_input(&format);
    if (io != nullptr) {
      av->av_freep(&io->buffer);
      av->avio_context_free(&io);
    }
    if (file != nullptr) std::fclose(file);
  }

  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<Decoder*>(opaque);
    size_t got = std::fread(buffer, 1, static_cast<size_t>(size), self->file);
    if (got == 0) return std::ferror(self->file) ? AVERROR(EIO) : AVERROR_EOF;
    return static_cast<int>(got);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Decoder*>(opaque);
    if (whence & AVSEEK_SIZE) return self->size;
    whence &= ~AVSEEK_FORCE;
    if (fseeko(self->file, offset, whence) != 0) return AVERROR(EIO);
    return ftello(self->file);
  }
  static int Interrupt(void* opaque) { return static_cast<Decoder*>(opaque)->quit.load() ? 1 : 0; }
  static int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

  const FfmpegLibrary* av;
  FILE* file = nullptr;
  int64_t size = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwrContext* swr = nullptr;
  AVChannelLayout swrLayout{};
  int swrFormat = -1;
  int swrRate = 0;
  int swrOutRate = 0;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  std::vector<int16_t> converted;
  std::atomic<bool> quit{false};
  std::atomic<int> decoded{0};
  std::atomic<int> delivered{0};
  std::atomic<int> errors{0};
  int retries = 0;
};

MoviePlayback::MoviePlayback(const FfmpegLibrary* av)
    : m_Av(av), m_Decoder(std::make_unique<Decoder>(av)), m_Audio(std::make_unique<Audio>()) {
  ++s_Live;
}

HRESULT MoviePlayback::Open(const std::string& hostPath, std::unique_ptr<MoviePlayback>* out) {
  out->reset();
  struct stat info {};
  if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return VFW_E_NOT_FOUND;
  // Without the decoders the movie is passed over as if its file were not there.
  const FfmpegLibrary* av = FfmpegLibrary::Get();
  if (av == nullptr) return VFW_E_NOT_FOUND;
  std::unique_ptr<MoviePlayback> self(new MoviePlayback(av));
  Decoder& d = *self->m_Decoder;
  d.file = std::fopen(hostPath.c_str(), "rb");
  if (d.file == nullptr) return VFW_E_NOT_FOUND;
  d.size = info.st_size;
  auto* buffer = static_cast<unsigned char*>(av->av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return E_OUTOFMEMORY;
  d.io = av->avio_alloc_context(buffer, kIoBufferBytes, 0, &d, &Decoder::Read, nullptr, &Decoder::Seek);
  if (d.io == nullptr) {
    av->av_free(buffer);
    return E_OUTOFMEMORY;
  }
  d.format = av->avformat_alloc_context();
  if (d.format == nullptr) return E_OUTOFMEMORY;
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  d.format->interrupt_callback.callback = &Decoder::Interrupt;
  d.format->interrupt_callback.opaque = &d;
  d.format->io_open = &Decoder::RefuseOpen;
  // On failure the context is freed by FFmpeg; the I/O stays ours.
  if (av->avformat_open_input(&d.format, "", nullptr, nullptr) < 0) return VFW_E_UNKNOWN_FILE_TYPE;
  if (av->avformat_find_stream_info(d.format, nullptr) < 0) return VFW_E_UNKNOWN_FILE_TYPE;

  const AVCodec* videoCodec = nullptr;
  const AVCodec* audioCodec = nullptr;
  int video = av->av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
  int audio = av->av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, video >= 0 ? video : -1, &audioCodec, 0);
  if (video >= 0) {
    const AVCodecParameters* p = d.format->streams[video]->codecpar;
    // A picture size no movie of the game could have: the header is damaged.
    if (p->width <= 0 || p->height <= 0 || p->width > 4096 || p->height > 4096) video = -1;
  }
  if (audio >= 0) {
    const AVCodecParameters* p = d.format->streams[audio]->codecpar;
    if (p->sample_rate <= 0 || p->sample_rate > 384000 || p->ch_layout.nb_channels <= 0 || p->ch_layout.nb_channels > 8)
      audio = -1;
  }
  auto openCodec = [&](int stream, const AVCodec* codec, AVCodecContext** context) {
    if (stream < 0 || codec == nullptr) return false;
    *context = av->avcodec_alloc_context3(codec);
    if (*context == nullptr) return false;
    if (av->avcodec_parameters_to_context(*context, d.format->streams[stream]->codecpar) < 0) return false;
    (*context)->thread_count = 1;
    return av->avcodec_open2(*context, codec, nullptr) >= 0;
  };
  if (!openCodec(video, videoCodec, &d.video)) {
    av->avcodec_free_context(&d.video);
    video = -1;
  }
  if (!openCodec(audio, audioCodec, &d.audio)) {
    av->avcodec_free_context(&d.audio);
    audio = -1;
  }
  if (video < 0 && audio < 0) return VFW_E_UNSUPPORTED_STREAM;
  d.packet = av->av_packet_alloc();
  d.frame = av->av_frame_alloc();
  if (d.packet == nullptr || d.frame == nullptr) return E_OUTOFMEMORY;

  self->m_VideoStream = video;
  self->m_AudioStream = audio;
  if (video >= 0) {
    self->m_Width = d.video->width > 0 ? d.video->width : d.format->streams[video]->codecpar->width;
    self->m_Height = d.video->height > 0 ? d.video->height : d.format->streams[video]->codecpar->height;
    AVRational rate = av->av_guess_frame_rate(d.format, d.format->streams[video], nullptr);
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1.0 && av_q2d(rate) <= 240.0) self->m_FrameTime = 1.0 / av_q2d(rate);
  }
  if (d.format->start_time != AV_NOPTS_VALUE) self->m_StartOffset = static_cast<double>(d.format->start_time) / AV_TIME_BASE;
  double duration = 0;
  if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0) {
    duration = static_cast<double>(d.format->duration) / AV_TIME_BASE;
  } else {
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
      const AVStream* s = d.format->streams[i];
      if (s->duration != AV_NOPTS_VALUE && s->duration > 0) duration = std::max(duration, s->duration * av_q2d(s->time_base));
    }
  }
  // A damaged header can claim any length; the end of the file ends playback anyway.
  self->m_Duration = std::isfinite(duration) ? std::clamp(duration, 0.0, 24.0 * 3600.0) : 0.0;
  self->m_StopTime = self->m_Duration;
  *out = std::move(self);
  return S_OK;
}

MoviePlayback::~MoviePlayback() {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Quit = true;
  }
  m_Decoder->quit = true;
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
  // Out of the mixer before the sound goes.
  m_AudioOut.reset();
  _ClearPictures();
  --s_Live;
}

void MoviePlayback::SetVideoSink(VideoSink* sink) {
  std::lock_guard<std::mutex> delivering(m_DeliverLock);
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Sink = sink;
}

namespace {
platform::JobThread& PlaybackRetirer() {
  static platform::JobThread retirer;
  return retirer;
}
}  // namespace

void MoviePlayback::Retire(std::unique_ptr<MoviePlayback> playback) {
  if (playback == nullptr) return;
  std::unique_ptr<platform::MixerAttachment> out;
  {
    std::lock_guard<std::mutex> guard(playback->m_Lock);
    playback->m_Quit = true;
    out = std::move(playback->m_AudioOut);
  }
  playback->m_Decoder->quit = true;
  playback->m_Wake.notify_all();
  playback->SetVideoSink(nullptr);
  // Out of the mixer before the sound goes.
  out.reset();
  PlaybackRetirer().Queue([rest = std::shared_ptr<MoviePlayback>(std::move(playback))] {});
}

void MoviePlayback::FinishRetiring() { PlaybackRetirer().Finish(); }

void MoviePlayback::HoldRetiring(bool held) { PlaybackRetirer().Hold(held); }

bool MoviePlayback::ConnectAudio(HWND window) {
  if (!HasAudio() || m_AudioOut != nullptr) return m_AudioOut != nullptr;
  m_AudioOut = platform::MixerAttachment::Attach(window, m_Audio.get());
  if (m_AudioOut == nullptr) return false;
  m_Audio->SetOutputRate(m_AudioOut->Rate());
  return true;
}

void MoviePlayback::_StartThread() {
  if (!m_Thread.joinable()) m_Thread = std::thread([this] { _Worker(); });
}

void MoviePlayback::Run() {
  std::lock_guard<std::mutex> guard(m_Lock);
  _StartThread();
  if (m_State == State_Running) return;
  m_State = State_Running;
  m_WallAnchor = NowUs();
  m_ClockAudio = false;
  m_Audio->SetRunning(!m_Complete);
  m_Wake.notify_all();
}

void MoviePlayback::_Freeze() {
  if (m_State == State_Running) m_WallBase = _Now();
  m_Audio->SetRunning(false);
}

void MoviePlayback::Pause() {
  std::lock_guard<std::mutex> guard(m_Lock);
  _StartThread();
  _Freeze();
  m_State = State_Paused;
  m_Wake.notify_all();
}

void MoviePlayback::Stop() {
  std::lock_guard<std::mutex> guard(m_Lock);
  _Freeze();
  m_State = State_Stopped;
  m_Wake.notify_all();
}

FILTER_STATE MoviePlayback::GetState() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_State;
}

bool MoviePlayback::_AudioMaster() {
  return HasAudio() && m_AudioOut != nullptr && !s_FreeRun && !platform::IsManualMixing() &&
         !(m_Eof && m_Audio->Empty()) && m_Audio->HeardRecently(NowUs());
}

double MoviePlayback::_Now() {
  if (s_FreeRun) return m_FreeRunTime;
  if (m_State != State_Running || m_SeekTarget >= 0 || m_Complete) return m_Complete ? m_CompletePosition : m_WallBase;
  const int64_t now = NowUs();
  const bool audio = _AudioMaster();
  if (audio != m_ClockAudio) {
    // The clock changes hands without a jump.
    const double t = m_ClockAudio ? m_Audio->Clock(now) : m_WallBase + static_cast<double>(now - m_WallAnchor) / 1e6 * m_Rate;
    m_ClockAudio = audio;
    if (audio) {
      m_Audio->Resync(t, now);
    } else {
      m_WallBase = t;
      m_WallAnchor = now;
    }
  }
  return audio ? m_Audio->Clock(now) : m_WallBase + static_cast<double>(now - m_WallAnchor) / 1e6 * m_Rate;
}

double MoviePlayback::ClockNow() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return _Now();
}

void MoviePlayback::NotePresented(double pictureTime) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const double drift = std::fabs(_Now() - pictureTime) * 1000.0;
  ++m_Stats.framesPresented;
  if (m_ClockAudio) ++m_Stats.framesOnAudioClock;
  // In free run the next picture waits for this one to be taken.
  if (s_FreeRun) m_Wake.notify_all();
  m_Stats.maxDriftMs = std::max(m_Stats.maxDriftMs, drift);
  m_DriftSum += drift;
  m_Stats.meanDriftMs = m_DriftSum / m_Stats.framesPresented;
}

double MoviePlayback::GetPosition() {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Complete) return m_CompletePosition;
  return std::clamp(_Now(), 0.0, std::max(m_StopTime, 0.0));
}

void MoviePlayback::SetPosition(double seconds) {
  std::lock_guard<std::mutex> guard(m_Lock);
  seconds = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, m_Duration);
  m_SeekTarget = seconds;
  m_WallBase = seconds;
  m_WallAnchor = NowUs();
  m_FreeRunTime = seconds;
  m_Complete = false;
  m_Audio->SetRunning(m_State == State_Running);
  m_Wake.notify_all();
}

double MoviePlayback::GetStopTime() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_StopTime;
}

void MoviePlayback::SetStopTime(double seconds) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_StopTime = std::clamp(std::isfinite(seconds) ? seconds : m_Duration, 0.0, m_Duration);
  m_Wake.notify_all();
}

double MoviePlayback::GetRate() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Rate;
}

void MoviePlayback::SetRate(double rate) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const double t = _Now();
  if (!m_ClockAudio) {
    m_WallBase = t;
    m_WallAnchor = NowUs();
  }
  m_Rate = rate;
  m_Audio->SetPlayRate(rate);
  if (m_ClockAudio) m_Audio->Resync(t, NowUs());
}

void MoviePlayback::SetVolume(LONG volume) { m_Volume = volume, m_Audio->SetGains(m_Volume, m_Balance); }

void MoviePlayback::SetBalance(LONG balance) { m_Balance = balance, m_Audio->SetGains(m_Volume, m_Balance); }

bool MoviePlayback::IsComplete() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Complete;
}

bool MoviePlayback::WaitComplete(DWORD ms) {
  std::unique_lock<std::mutex> lock(m_Lock);
  return m_Done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Complete; });
}

bool MoviePlayback::TakeEvent(LONG* code, DWORD ms) {
  std::unique_lock<std::mutex> lock(m_Lock);
  if (!m_Done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_PendingEvents > 0; })) return false;
  --m_PendingEvents;
  *code = EC_COMPLETE;
  return true;
}

platform::testing::MovieStats MoviePlayback::GetStats() {
  std::lock_guard<std::mutex> guard(m_Lock);
  platform::testing::MovieStats stats = m_Stats;
  stats.framesDecoded = m_Decoder->decoded;
  stats.framesDelivered = m_Decoder->delivered;
  stats.decodeErrors = m_Decoder->errors;
  stats.audioClock = m_ClockAudio;
  stats.complete = m_Complete;
  stats.audioQueuedMs = m_Audio->Buffered() * 1000.0;
  return stats;
}

void MoviePlayback::_Complete(double position) {
  // Called on the streaming thread: what it has cost so far.
  timespec cpu{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
    m_Stats.streamingCpuMs = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
  m_Complete = true;
  m_CompletePosition = position;
  ++m_PendingEvents;
  m_Audio->SetRunning(false);
  m_Done.notify_all();
}

void MoviePlayback::_ClearPictures() {
  for (Picture& p : m_Pictures) m_Av->av_frame_free(&p.frame);
  m_Pictures.clear();
}

bool MoviePlayback::_NeedMore() {
  if (m_Eof) return false;
  // In free run the sound is not waited for: only pictures are read ahead, so the decoder keeps
  // reusing a few warm buffers.
  const bool audio = HasAudio() && m_AudioOut != nullptr && !s_FreeRun;
  const double buffered = audio ? m_Audio->Buffered() : kAudioMax;
  const bool wanted = (HasVideo() && m_Pictures.size() < kPicturesWanted) || (audio && buffered < kAudioWanted);
  return wanted && m_Pictures.size() < kPicturesMax && buffered <= kAudioMax;
}

void MoviePlayback::_Worker() {
  std::unique_lock<std::mutex> lock(m_Lock);
  while (!m_Quit) {
    if (m_SeekTarget >= 0) {
      const double target = m_SeekTarget;
      lock.unlock();
      _Seek(target);
      lock.lock();
      // A newer request waits for the next turn.
      if (m_SeekTarget == target) {
        m_SeekTarget = -1;
        m_WallBase = target;
        m_WallAnchor = NowUs();
        m_Audio->Resync(target, m_WallAnchor);
      }
      continue;
    }
    // A few packets a turn, so transport calls are answered at once.
    for (int i = 0; i < 8 && !m_Quit && m_SeekTarget < 0 && _NeedMore(); ++i) {
      // Retire takes the output away under the lock.
      const bool withSound = m_AudioOut != nullptr;
      lock.unlock();
      const bool more = _ReadOne(withSound);
      lock.lock();
      if (!more) m_Eof = true;
    }
    if (m_Quit || m_SeekTarget >= 0) continue;
    // Still nothing to show and more to read: read on rather than wait.
    if (HasVideo() && m_Pictures.empty() && _NeedMore()) continue;
    if (m_State != State_Running || m_Complete) {
      m_Wake.wait_for(lock, std::chrono::milliseconds(10));
      continue;
    }
    const double now = _Now();
    if (now >= m_StopTime) {
      _Complete(m_StopTime);
      continue;
    }
    // The end of the file ends playback at the stop time, even when the header promised more,
    // so a caller that waits for the position to reach the end is not kept waiting.
    if (m_Eof && m_Pictures.empty() && (!HasAudio() || m_AudioOut == nullptr || s_FreeRun || m_Audio->Empty()) &&
        (!s_FreeRun || m_Sink == nullptr || m_Sink->Idle())) {
      _Complete(m_StopTime);
      continue;
    }
    if (!m_ClockAudio) m_Audio->TrimBefore(now);
    double wait = 0.005;
    if (!m_Pictures.empty()) {
      if (s_FreeRun) {
        // The next picture waits until the last one was taken, so none is lost.
        if (m_Sink == nullptr || m_Sink->Taken()) {
          Picture picture = m_Pictures.front();
          m_Pictures.pop_front();
          m_FreeRunTime = std::max(m_FreeRunTime, picture.time);
          lock.unlock();
          _Deliver(picture);
          lock.lock();
          continue;
        }
        // Until the window's thread takes one (it says so when it presents), or more is read.
        if (!_NeedMore()) m_Wake.wait_for(lock, std::chrono::milliseconds(2));
        continue;
      } else {
        // Late pictures are skipped; the latest one due is shown.
        while (m_Pictures.size() > 1 && m_Pictures[1].time <= now) {
          m_Av->av_frame_free(&m_Pictures.front().frame);
          m_Pictures.pop_front();
        }
        if (m_Pictures.front().time <= now) {
          Picture picture = m_Pictures.front();
          m_Pictures.pop_front();
          lock.unlock();
          _Deliver(picture);
          lock.lock();
          continue;
        }
        wait = std::min(wait, (m_Pictures.front().time - now) / m_Rate);
      }
    } else if (s_FreeRun && m_Eof && (m_Sink == nullptr || m_Sink->Idle())) {
      // Nothing more to show: the rest of the file is over at once.
      m_FreeRunTime = m_StopTime;
    }
    m_Wake.wait_for(lock, std::chrono::microseconds(std::max<int64_t>(500, static_cast<int64_t>(wait * 1e6))));
  }
}

bool MoviePlayback::_ReadOne(bool withSound) {
  Decoder& d = *m_Decoder;
  const int result = m_Av->av_read_frame(d.format, d.packet);
  // A reader that keeps asking to be called again is as good as at its end.
  if (result == AVERROR(EAGAIN) && ++d.retries < 1000) return true;
  if (result < 0) {
    // The end, or a read error: what the decoders still hold comes out.
    if (d.video != nullptr) _DecodeVideo(nullptr);
    if (d.audio != nullptr) _DecodeAudio(nullptr);
    return false;
  }
  d.retries = 0;
  if (d.packet->stream_index == m_VideoStream)
    _DecodeVideo(d.packet);
  else if (d.packet->stream_index == m_AudioStream && withSound)
    _DecodeAudio(d.packet);
  m_Av->av_packet_unref(d.packet);
  return true;
}

void MoviePlayback::_DecodeVideo(const AVPacket* packet) {
  Decoder& d = *m_Decoder;
  if (d.video == nullptr) return;
  int result = m_Av->avcodec_send_packet(d.video, packet);
  if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) ++d.errors;
  const AVRational base = d.format->streams[m_VideoStream]->time_base;
  for (;;) {
    result = m_Av->avcodec_receive_frame(d.video, d.frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) {
      ++d.errors;
      break;
    }
    ++d.decoded;
    const int64_t stamp = d.frame->best_effort_timestamp;
    double time = stamp != AV_NOPTS_VALUE ? stamp * av_q2d(base) - m_StartOffset
                                          : (m_LastVideoTime < 0 ? 0.0 : m_LastVideoTime + m_FrameTime);
    if (!std::isfinite(time)) time = m_LastVideoTime + m_FrameTime;
    m_LastVideoTime = time;
    if (m_SeekCheck) {
      m_SeekCheck = false;
      // The container's seek overshot: read again from the start and drop what is early.
      if (m_SkipUntil >= 0 && time > m_SkipUntil + m_FrameTime) {
        m_Av->av_frame_unref(d.frame);
        _Rewind();
        return;
      }
    }
    const bool early = m_SkipUntil >= 0 && time < m_SkipUntil - m_FrameTime / 2;
    if (!early && d.frame->width > 0 && d.frame->height > 0) {
      AVFrame* copy = m_Av->av_frame_clone(d.frame);
      if (copy != nullptr) m_Pictures.push_back({time, copy});
    }
    m_Av->av_frame_unref(d.frame);
  }
}

void MoviePlayback::_DecodeAudio(const AVPacket* packet) {
  Decoder& d = *m_Decoder;
  if (d.audio == nullptr) return;
  int result = m_Av->avcodec_send_packet(d.audio, packet);
  if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) ++d.errors;
  const AVRational base = d.format->streams[m_AudioStream]->time_base;
  const int outRate = m_Audio->OutputRate();
  for (;;) {
    result = m_Av->avcodec_receive_frame(d.audio, d.frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) {
      ++d.errors;
      break;
    }
    AVFrame* f = d.frame;
    const bool changed = d.swr == nullptr || d.swrFormat != f->format || d.swrRate != f->sample_rate ||
                         d.swrOutRate != outRate || m_Av->av_channel_layout_compare(&d.swrLayout, &f->ch_layout) != 0;
    if (changed && f->sample_rate > 0 && f->ch_layout.nb_channels > 0) {
      m_Av->swr_free(&d.swr);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (m_Av->swr_alloc_set_opts2(&d.swr, &stereo, AV_SAMPLE_FMT_S16, outRate, &f->ch_layout,
                              static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
          m_Av->swr_init(d.swr) < 0) {
        m_Av->swr_free(&d.swr);
      }
      m_Av->av_channel_layout_uninit(&d.swrLayout);
      m_Av->av_channel_layout_copy(&d.swrLayout, &f->ch_layout);
      d.swrFormat = f->format;
      d.swrRate = f->sample_rate;
      d.swrOutRate = outRate;
    }
    if (d.swr != nullptr && f->sample_rate > 0 && f->nb_samples > 0) {
      const int64_t room = m_Av->av_rescale_rnd(m_Av->swr_get_delay(d.swr, f->sample_rate) + f->nb_samples, outRate,
                                          f->sample_rate, AV_ROUND_UP);
      d.converted.resize(static_cast<size_t>(room) * 2);
      uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(d.converted.data())};
      const int got = m_Av->swr_convert(d.swr, outPlanes, static_cast<int>(room), const_cast<const uint8_t**>(f->extended_data),
                                  f->nb_samples);
      if (got > 0) {
        const double time = f->best_effort_timestamp != AV_NOPTS_VALUE
                                ? f->best_effort_timestamp * av_q2d(base) - m_StartOffset
                                : -1.0;
        m_Audio->Append(d.converted.data(), got, std::isfinite(time) && time >= 0 ? time : 0.0);
      } else if (got < 0) {
        ++d.errors;
      }
    } else {
      ++d.errors;
    }
    m_Av->av_frame_unref(f);
  }
}

void MoviePlayback::_Seek(double seconds) {
  Decoder& d = *m_Decoder;
  // Program streams find a time only roughly: aim early and drop what comes before it.
  const double aim = std::max(0.0, seconds - 1.0);
  const int64_t stamp = static_cast<int64_t>((aim + m_StartOffset) * AV_TIME_BASE);
  const bool sought = aim > 0 && m_Av->avformat_seek_file(d.format, -1, INT64_MIN, stamp, stamp, 0) >= 0;
  m_SkipUntil = seconds;
  if (!sought) {
    _Rewind();
    return;
  }
  _Flush();
  m_SeekCheck = HasVideo();
}

void MoviePlayback::_Rewind() {
  Decoder& d = *m_Decoder;
  m_Av->avio_seek(d.format->pb, 0, SEEK_SET);
  m_Av->avformat_flush(d.format);
  _Flush();
  m_SeekCheck = false;
}

void MoviePlayback::_Flush() {
  Decoder& d = *m_Decoder;
  if (d.video != nullptr) m_Av->avcodec_flush_buffers(d.video);
  if (d.audio != nullptr) m_Av->avcodec_flush_buffers(d.audio);
  m_Av->swr_free(&d.swr);
  _ClearPictures();
  m_Eof = false;
  m_LastVideoTime = -1;
  m_Audio->Reset(std::max(0.0, m_SkipUntil));
}

void MoviePlayback::_Deliver(const Picture& picture) {
  std::lock_guard<std::mutex> delivering(m_DeliverLock);
  VideoSink* sink;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    sink = m_Sink;
  }
  AVFrame* frame = picture.frame;
  if (sink == nullptr) {
    m_Av->av_frame_free(&frame);
    return;
  }
  sink->TakePicture(frame, picture.time);
  ++m_Decoder->delivered;
}

// A picture, or a scaler, exists only once some movie opened the libraries.
void FreePicture(AVFrame* picture) {
  if (picture != nullptr) FfmpegLibrary::Opened()->av_frame_free(&picture);
}

PictureConverter::~PictureConverter() {
  if (m_Scaler != nullptr) FfmpegLibrary::Opened()->sws_freeContext(m_Scaler);
}

bool PictureConverter::Convert(const AVFrame* f, uint8_t* bits, int pitch, int width, int height, bool bgr24) {
  if (f == nullptr || bits == nullptr || width <= 0 || height <= 0 || f->format < 0) return false;
  const FfmpegLibrary* av = FfmpegLibrary::Opened();
  // The same size takes the plain converters; a scaled picture the cheaper of the bilinear filters.
  const int flags = f->width == width && f->height == height ? SWS_BILINEAR : SWS_FAST_BILINEAR;
  m_Scaler = av->sws_getCachedContext(m_Scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height,
                                  bgr24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGR0, flags, nullptr, nullptr, nullptr);
  if (m_Scaler == nullptr) return false;
  // Bottom-up rows: the first row written is the last in memory.
  uint8_t* planes[4] = {bgr24 ? bits + static_cast<ptrdiff_t>(height - 1) * pitch : bits, nullptr, nullptr, nullptr};
  int strides[4] = {bgr24 ? -pitch : pitch, 0, 0, 0};
  return av->sws_scale(m_Scaler, f->data, f->linesize, 0, f->height, planes, strides) > 0;
}

}  // namespace platform::dshow

namespace platform::testing {

void SetManualMovieClock(bool on) { dshow::g_WallClock.SetManual(on); }
void AdvanceMovieClock(DWORD ms) { dshow::g_WallClock.Advance(ms); }

}  // namespace platform::testing
