// The engine under the filter graph: one movie file demuxed and decoded by FFmpeg on a streaming
// thread of its own, its pictures handed to a video sink at their time and its sound mixed by a
// DirectSound device. The sound's clock is the master while sound is heard; otherwise (no
// sound, the tests' manual audio clock, the sound ended first) a wall clock carries on from the
// same position. Internal to platform/dshow.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/dsound/SharedMixer.h"

struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform::dshow {

class FfmpegLibrary;

// Where pictures go: the video window or a renderer filter. A sink takes each decoded picture
// (its own reference, freed with FreePicture) and converts it where it is shown.
class VideoSink {
 public:
  virtual ~VideoSink() = default;
  virtual void TakePicture(AVFrame* picture, double time) = 0;
  // Free run: the sink has room for the next picture.
  virtual bool Taken() = 0;
  // Free run: every picture handed over was shown.
  virtual bool Idle() { return Taken(); }
};

void FreePicture(AVFrame* picture);

// A decoded picture scaled and converted into a buffer: top-down X8R8G8B8, or bottom-up B,G,R
// rows (pitch bytes each, padded to 4). Keeps its scaler between pictures of one size. The
// scaler's vector loops may write a little past the end of the last row in memory: the buffer
// must hold kPictureSlackBytes more than its rows.
inline constexpr size_t kPictureSlackBytes = 64;
class PictureConverter {
 public:
  PictureConverter() = default;
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;
  bool Convert(const AVFrame* picture, uint8_t* bits, int pitch, int width, int height, bool bgr24BottomUp);

 private:
  SwsContext* m_Scaler = nullptr;
};

class MoviePlayback {
 public:
  // Opens a host file and its decoders; a failure code when it cannot be played.
  static HRESULT Open(const std::string& hostPath, std::unique_ptr<MoviePlayback>* out);
  // Waits for the streaming thread to end.
  ~MoviePlayback();
  // Ends playback at once: the sound out of the mixer and no picture left in a sink's hands
  // when this returns. The streaming thread may be in the middle of a turn of decoding: the wait
  // for it and the freeing of the decoders are left to a thread of their own.
  static void Retire(std::unique_ptr<MoviePlayback> playback);
  // Waits until every playback retired so far is gone.
  static void FinishRetiring();
  // Test seam: while held, a retired playback is not freed (FinishRetiring releases).
  static void HoldRetiring(bool held);
  // Playbacks not yet destroyed (test seam).
  static int Live() { return s_Live; }
  MoviePlayback(const MoviePlayback&) = delete;
  MoviePlayback& operator=(const MoviePlayback&) = delete;

  bool HasVideo() const { return m_VideoStream >= 0; }
  bool HasAudio() const { return m_AudioStream >= 0; }
  int VideoWidth() const { return m_Width; }
  int VideoHeight() const { return m_Height; }
  double Duration() const { return m_Duration; }
  double AverageFrameTime() const { return m_FrameTime; }

  // Connections, made before the first Pause or Run. The sink is not owned.
  void SetVideoSink(VideoSink* sink);
  // Mixes the sound into the window's device from now on; false when no device can be had.
  bool ConnectAudio(HWND window);
  bool IsAudioConnected() const { return m_AudioOut != nullptr; }

  void Run();
  void Pause();
  void Stop();
  FILTER_STATE GetState();

  double GetPosition();
  void SetPosition(double seconds);
  double GetStopTime();
  void SetStopTime(double seconds);
  double GetRate();
  void SetRate(double rate);
  void SetVolume(LONG volume);
  void SetBalance(LONG balance);

  // Playback reached its stop time or the end of the file; a completion not yet taken as an
  // event is answered by TakeEvent once.
  bool IsComplete();
  bool WaitComplete(DWORD ms);
  bool TakeEvent(LONG* code, DWORD ms);

  // Free run for every graph (test seam).
  static void SetFreeRun(bool on) { s_FreeRun = on; }
  static bool IsFreeRun() { return s_FreeRun; }

  // The clock now (seconds of the movie); a picture of that time was just presented.
  double ClockNow();
  void NotePresented(double pictureTime);
  platform::testing::MovieStats GetStats();

 private:
  class Audio;
  struct Decoder;
  struct Picture {
    double time;
    AVFrame* frame;
  };

  explicit MoviePlayback(const FfmpegLibrary* av);
  void _StartThread();
  void _Worker();
  // Reads and decodes one packet, with the lock let go; false at the end of the file (or on a
  // read error). The sound's packets only while it has an output, as seen under the lock.
  bool _ReadOne(bool withSound);
  void _DecodeVideo(const AVPacket* packet);
  void _DecodeAudio(const AVPacket* packet);
  void _Seek(double seconds);
  void _Rewind();
  void _Flush();
  // Hands a picture (and its reference) to the sink.
  void _Deliver(const Picture& picture);
  void _ClearPictures();
  bool _NeedMore();
  // Under m_Lock.
  double _Now();
  bool _AudioMaster();
  void _Freeze();
  void _Complete(double position);
  static std::atomic<bool> s_FreeRun;
  static std::atomic<int> s_Live;

  const FfmpegLibrary* m_Av;
  // FFmpeg state: the worker's alone once it runs.
  std::unique_ptr<Decoder> m_Decoder;
  int m_VideoStream = -1;
  int m_AudioStream = -1;
  int m_Width = 0;
  int m_Height = 0;
  double m_Duration = 0;
  double m_FrameTime = 1.0 / 25;
  double m_StartOffset = 0;
  std::deque<Picture> m_Pictures;
  std::atomic<bool> m_Eof{false};
  double m_SkipUntil = -1;
  bool m_SeekCheck = false;
  double m_LastVideoTime = -1;

  std::unique_ptr<Audio> m_Audio;
  std::unique_ptr<platform::MixerAttachment> m_AudioOut;
  VideoSink* m_Sink = nullptr;
  // Held while a picture is handed to the sink, so a sink taken away has none in its hands.
  std::mutex m_DeliverLock;

  std::mutex m_Lock;
  std::condition_variable m_Wake;
  std::condition_variable m_Done;
  std::thread m_Thread;
  bool m_Quit = false;
  FILTER_STATE m_State = State_Stopped;
  double m_SeekTarget = -1;
  double m_StopTime = 0;
  double m_Rate = 1.0;
  // The wall clock: position at the anchor, and when that was.
  double m_WallBase = 0;
  int64_t m_WallAnchor = 0;
  double m_FreeRunTime = 0;
  bool m_Complete = false;
  bool m_ClockAudio = false;
  LONG m_Volume = 0;
  LONG m_Balance = 0;
  double m_CompletePosition = 0;
  int m_PendingEvents = 0;
  platform::testing::MovieStats m_Stats;
  double m_DriftSum = 0;
};

}  // namespace platform::dshow
