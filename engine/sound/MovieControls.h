// What the two movie players share: an open filter graph's transport, position, rate, volume and
// balance. Every operation does nothing and answers false (0, 0.0) without a graph or without the
// interface it needs; otherwise whether the call succeeded. Volume and balance levels follow the
// curves of the fading sounds.
#pragma once

#include "platform/dshow/dshow.h"

class CMovieControls {
 public:
  CMovieControls() = default;
  virtual ~CMovieControls() = default;
  CMovieControls(const CMovieControls&) = delete;
  CMovieControls& operator=(const CMovieControls&) = delete;

  bool IsOpen() const { return m_Graph != nullptr; }
  // A graph built for the file, which plays to its end: whatever was open is closed first, and
  // a graph that cannot be built leaves nothing open.
  bool Open(const char* path);
  virtual bool OpenFile(const char* path) = 0;
  virtual void Close() = 0;
  bool Run();
  bool Pause();
  bool Stop();
  bool IsRunning();
  bool IsPaused();
  bool SetPositionMs(int ms);
  int GetPositionMs();
  int GetDurationMs();
  // 0.0 answers false and asks nothing.
  bool SetRate(double rate);
  double GetRate();
  bool SetVolumeRaw(int volume);
  int GetVolumeRaw();
  bool SetBalanceRaw(int balance);
  int GetBalanceRaw();
  // Level 0..1000, and -1000..1000.
  bool SetVolume(int level);
  int GetVolumeLevel();
  bool SetBalance(int level);
  int GetBalanceLevel();

 protected:
  // The interfaces the players query after rendering (each may stay null).
  void _QueryControls();
  // Stops a running graph (GetState with a 1 ms wait).
  void _StopIfRunning();
  // Releases the four control interfaces; then the graph, through the window's holder.
  void _ReleaseControls();
  void _ReleaseGraph();
  bool _GetState(OAFilterState* state);

  IGraphBuilder* m_Graph = nullptr;
  IMediaControl* m_Control = nullptr;
  IMediaPosition* m_Position = nullptr;
  IMediaEvent* m_Event = nullptr;
  IBasicAudio* m_Audio = nullptr;
};

// The path in the system code page as the graph takes it: 260 UTF-16 characters at most.
bool ToMoviePath(const char* path, WCHAR (&out)[260]);
