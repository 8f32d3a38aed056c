/*
 * Drives an open filter graph through four optional interfaces, each of which may be missing
 * without disabling the others. Open is the fixed sequence, while the derived player supplies
 * OpenFile, which builds the graph and calls _QueryControls, and Close, which releases the
 * interfaces and then the graph. Times are converted between milliseconds and seconds here, and
 * levels pass through the shared sound curves before reaching the raw setters.
 */
#include "engine/sound/MovieControls.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/sound/DirectShow.h"
#include "engine/sound/SoundLevel.h"

namespace {

// A successful QueryInterface adds a reference, which _ReleaseControls later gives back. On
// failure the output is set to null, and the null checks of the operations rely on that.
template <class T>
void Query(IGraphBuilder* graph, const IID& iid, T** out) {
  void* object = nullptr;
  *out = SUCCEEDED(graph->QueryInterface(iid, &object)) ? static_cast<T*>(object) : nullptr;
}

template <class T>
void ReleaseOne(T*& object) {
  if (object != nullptr) object->Release();
  // Nulling the member makes a repeated release harmless, which matters because Open can call
  // Close twice.
  object = nullptr;
}

}  // namespace

bool ToMoviePath(const char* path, WCHAR (&out)[260]) {
  out[0] = 0;
  // The -1 makes the conversion include the terminator, so the 260 units hold a path of at most
  // 259. A longer path makes the call return 0, and the answer is false.
  return path != nullptr && MultiByteToWideChar(CP_ACP, 0, path, -1, out, 260) > 0;
}

void CMovieControls::_QueryControls() {
  Query(m_Graph, IID_IMediaControl, &m_Control);
  Query(m_Graph, IID_IMediaEvent, &m_Event);
  Query(m_Graph, IID_IMediaPosition, &m_Position);
  Query(m_Graph, IID_IBasicAudio, &m_Audio);
}

bool CMovieControls::_GetState(OAFilterState* state) {
  // Waits at most 1 ms. A graph still changing state answers with a success code, so it counts as
  // being in the state reported.
  return m_Graph != nullptr && m_Control != nullptr && SUCCEEDED(m_Control->GetState(1, state));
}

void CMovieControls::_StopIfRunning() {
  OAFilterState state = State_Stopped;
  // A paused graph is left as it is.
  if (_GetState(&state) && state == State_Running) m_Control->Stop();
}

void CMovieControls::_ReleaseControls() {
  ReleaseOne(m_Control);
  ReleaseOne(m_Event);
  ReleaseOne(m_Position);
  ReleaseOne(m_Audio);
}

void CMovieControls::_ReleaseGraph() {
  if (m_Graph != nullptr) {
    // The holder may already have been finalized while a movie was open; the graph is then
    // released directly. Either way exactly one reference is dropped.
    CDirectShow* holder = GetDirectShowManager().Get(CAppManager::GetHWnd());
    if (holder != nullptr)
      holder->ReleaseGraph(m_Graph);
    else
      m_Graph->Release();
  }
  m_Graph = nullptr;
}

bool CMovieControls::Run() { return m_Graph && m_Control && SUCCEEDED(m_Control->Run()); }
bool CMovieControls::Pause() { return m_Graph && m_Control && SUCCEEDED(m_Control->Pause()); }
bool CMovieControls::Stop() { return m_Graph && m_Control && SUCCEEDED(m_Control->Stop()); }

bool CMovieControls::IsRunning() {
  OAFilterState state = State_Stopped;
  return _GetState(&state) && state == State_Running;
}

bool CMovieControls::IsPaused() {
  OAFilterState state = State_Stopped;
  return _GetState(&state) && state == State_Paused;
}

bool CMovieControls::SetPositionMs(int ms) {
  // The graph counts in seconds: 1500 ms is passed as 1.5.
  return m_Graph && m_Position && SUCCEEDED(m_Position->put_CurrentPosition(ms * 0.001));
}

int CMovieControls::GetPositionMs() {
  REFTIME t = 0;
  if (!m_Graph || !m_Position || FAILED(m_Position->get_CurrentPosition(&t))) return 0;
  // The fraction of a millisecond is cut off, not rounded: 1.2345 s gives 1234.
  return static_cast<int>(t * 1000);
}

int CMovieControls::GetDurationMs() {
  REFTIME t = 0;
  if (!m_Graph || !m_Position || FAILED(m_Position->get_Duration(&t))) return 0;
  return static_cast<int>(t * 1000);
}

bool CMovieControls::SetRate(double rate) {
  if (rate == 0.0) return false;
  return m_Graph && m_Position && SUCCEEDED(m_Position->put_Rate(rate));
}

double CMovieControls::GetRate() {
  double rate = 0.0;
  if (!m_Graph || !m_Position || FAILED(m_Position->get_Rate(&rate))) return 0.0;
  return rate;
}

bool CMovieControls::SetVolumeRaw(int volume) { return m_Graph && m_Audio && SUCCEEDED(m_Audio->put_Volume(volume)); }

int CMovieControls::GetVolumeRaw() {
  LONG volume = 0;
  // The 0 of a failed read is also a valid volume, so the result alone does not show whether audio
  // is present.
  if (!m_Graph || !m_Audio || FAILED(m_Audio->get_Volume(&volume))) return 0;
  return volume;
}

bool CMovieControls::SetBalanceRaw(int balance) { return m_Graph && m_Audio && SUCCEEDED(m_Audio->put_Balance(balance)); }

int CMovieControls::GetBalanceRaw() {
  LONG balance = 0;
  if (!m_Graph || !m_Audio || FAILED(m_Audio->get_Balance(&balance))) return 0;
  return balance;
}

bool CMovieControls::SetVolume(int level) { return SetVolumeRaw(SoundVolumeFromLevel(level)); }
int CMovieControls::GetVolumeLevel() { return SoundLevelFromVolume(GetVolumeRaw()); }
bool CMovieControls::SetBalance(int level) { return SetBalanceRaw(SoundPanFromLevel(level)); }
int CMovieControls::GetBalanceLevel() { return SoundLevelFromPan(GetBalanceRaw()); }

bool CMovieControls::Open(const char* path) {
  // The old graph is stopped before its interfaces go. OpenFile may fail with a graph half built,
  // hence the second Close below.
  if (m_Graph != nullptr && m_Control != nullptr) m_Control->Stop();
  Close();
  if (!OpenFile(path)) {
    Close();
    return false;
  }
  REFTIME duration = 0;
  // The stop time is set to the full duration so that the movie plays to its end. A failure here
  // is ignored and the movie stays open.
  if (m_Position != nullptr && SUCCEEDED(m_Position->get_Duration(&duration))) m_Position->put_StopTime(duration);
  return true;
}
