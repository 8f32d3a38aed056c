// DirectShow-shaped movie playback on FFmpeg. A filter graph opens a movie file by its path (the
// container found from the file's content), renders its picture into a video window (a
// rectangle of the owner window, presented through the window layer while shown) or into a
// video renderer filter of the caller's own, and its sound into the owner window's DirectSound
// mixer. The sound's clock drives the picture. Only what the movie players call exists.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/kernel/Com.h"
#include "platform/kernel/Types.h"
#include "platform/kernel/Unknown.h"
#include "platform/kernel/WideChar.h"

typedef double REFTIME;          // seconds
typedef LONGLONG REFERENCE_TIME;  // 100 ns units
typedef LONG_PTR OAHWND;
typedef LONG OAFilterState;
typedef LONG_PTR OAEVENT;

#define OATRUE (-1)
#define OAFALSE 0

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Event codes of IMediaEvent.
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03

// Result codes (failures negative).
#define VFW_E_NOT_FOUND ((HRESULT)0x80040C01L)           // no such file
#define VFW_E_UNKNOWN_FILE_TYPE ((HRESULT)0x80040C02L)   // no container recognised
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040C03L)  // nothing in it can be played
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040C04L)       // no filter in the graph takes the stream
#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040C05L)
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040C06L)
#define VFW_E_TYPE_NOT_ACCEPTED ((HRESULT)0x80040C07L)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040C08L)
#define VFW_E_NO_AUDIO_HARDWARE ((HRESULT)0x80040C09L)
#define VFW_E_DUPLICATE_NAME ((HRESULT)0x80040C0AL)
#define VFW_E_TIMEOUT ((HRESULT)0x80040C0BL)
#define E_ABORT ((HRESULT)0x80004004L)

extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaPosition;
extern const IID IID_IMediaEvent;
extern const IID IID_IBasicAudio;
extern const IID IID_IVideoWindow;
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IUnknown;

// Media types: the major type, the subtype and the format block's type.
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Audio;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID MEDIASUBTYPE_RGB32;
extern const GUID MEDIASUBTYPE_PCM;
extern const GUID FORMAT_VideoInfo;
extern const GUID FORMAT_WaveFormatEx;
extern const GUID GUID_NULL;

struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

// The format block of FORMAT_VideoInfo: RGB pictures are bottom-up when biHeight > 0, rows
// padded to 4 bytes.
struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};

class IPin : public IUnknown {
 public:
  virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
  // The pin this one is connected to (a reference), VFW_E_NOT_CONNECTED when none.
  virtual HRESULT ConnectedTo(IPin** pin) = 0;

 protected:
  ~IPin() = default;
};

class IBaseFilter : public IUnknown {
 public:
  // The pin with that name ("In", "Output"), as a reference; VFW_E_NOT_FOUND when none.
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;

 protected:
  ~IBaseFilter() = default;
};

class IGraphBuilder : public IUnknown {
 public:
  // Takes a reference to the filter under a name unique in the graph.
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  // Opens the file as the graph's source filter (a reference in *source).
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** source) = 0;
  // Connects an output pin through the decoders it needs to a filter already in the graph that
  // accepts it; the sound goes to the graph's own audio renderer.
  virtual HRESULT Render(IPin* output) = 0;
  // Opens and renders the whole file: its picture into the video window, its sound into the
  // audio renderer. playList must be null.
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;

 protected:
  ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
 public:
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;

 protected:
  ~IMediaControl() = default;
};

class IMediaPosition : public IUnknown {
 public:
  virtual HRESULT get_Duration(REFTIME* length) = 0;
  virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
  virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
  virtual HRESULT get_StopTime(REFTIME* time) = 0;
  virtual HRESULT put_StopTime(REFTIME time) = 0;
  // Rates above 0 only; the sound is played faster or slower with the picture.
  virtual HRESULT put_Rate(double rate) = 0;
  virtual HRESULT get_Rate(double* rate) = 0;

 protected:
  ~IMediaPosition() = default;
};

class IMediaEvent : public IUnknown {
 public:
  // The next event (E_ABORT when none came within the time).
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
  // Waits until playback has completed (VFW_E_TIMEOUT otherwise); *code is EC_COMPLETE then.
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;

 protected:
  ~IMediaEvent() = default;
};

class IBasicAudio : public IUnknown {
 public:
  // Hundredths of a decibel, -10000 (silent) .. 0.
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;
  // -10000 (left only) .. 10000 (right only): the other side is attenuated by that much.
  virtual HRESULT put_Balance(LONG balance) = 0;
  virtual HRESULT get_Balance(LONG* balance) = 0;

 protected:
  ~IBasicAudio() = default;
};

class IVideoWindow : public IUnknown {
 public:
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  // Where mouse and keyboard messages over the video go; they reach the owner window anyway.
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  // In the owner's client coordinates.
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT SetWindowForeground(LONG focus) = 0;
  // While on (the default) the window shows itself when the graph pauses or runs.
  virtual HRESULT put_AutoShow(LONG autoShow) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;

 protected:
  ~IVideoWindow() = default;
};

// One picture handed to a renderer: its bytes and their presentation time.
class IMediaSample : public IUnknown {
 public:
  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  virtual LONG GetSize() = 0;
  virtual LONG GetActualDataLength() = 0;
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;

 protected:
  ~IMediaSample() = default;
};

// A media type the renderer is offered, with read access to its parts.
class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  CMediaType(const CMediaType& other);
  CMediaType& operator=(const CMediaType& other);
  ~CMediaType();

  const GUID* Type() const { return &majortype; }
  const GUID* Subtype() const { return &subtype; }
  const GUID* FormatType() const { return &formattype; }
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // Replaces the format block with a copy of the bytes.
  bool SetFormat(const void* format, ULONG length);
};

// The video renderer base filter: one input pin "In" that the graph connects once the derived
// renderer has accepted a type (CheckMediaType, then SetMediaType), after which every picture
// of a running graph reaches DoRenderSample on the graph's streaming thread at its time. The
// filter's interfaces forward to its owning object (outer, else its own inner counting), so an
// aggregated renderer shares its owner's identity.
class CBaseVideoRenderer : public IBaseFilter {
 public:
  // *result is S_OK; the filter starts with one reference.
  CBaseVideoRenderer(REFCLSID clsid, LPCWSTR name, LPUNKNOWN outer, HRESULT* result);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;

  // S_OK accepts the type; anything else refuses it.
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  // The accepted type, before the first picture; a failure refuses the connection.
  virtual HRESULT SetMediaType(const CMediaType* type);
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;

  const CLSID& GetClassId() const { return m_ClassId; }
  IUnknown* GetOwner() const { return m_Owner; }
  bool IsConnected() const;

 protected:
  virtual ~CBaseVideoRenderer();

 private:
  friend class CBaseVideoRendererAccess;
  class Inner;
  class InputPin;
  CLSID m_ClassId;
  IUnknown* m_Owner;
  Inner* m_Inner;
  InputPin* m_Pin;
};

namespace platform {

// Starts loading the movie decoders on a thread of their own, once, and returns at once; the
// first movie then waits for that load only if it is still under way. Without it they are
// loaded when the first movie is opened.
void PreloadMovieDecoders();

}  // namespace platform

namespace platform::testing {

// Replaces the class factory of CLSID_FilterGraph (null: back to the real graph), so tests can
// watch what the players ask of a graph.
void UseFilterGraphFactory(ComClassFactory factory);

// Free run: pictures are handed over as fast as they are decoded, each once the last one was
// taken (presented by the video window or rendered), and the sound is not waited for. For
// benchmarks and tests that play a whole file.
void SetMovieFreeRun(bool on);

// The movies' wall clock (what drives the picture when the sound does not: no sound, or the
// mixer's manual clock): while manual it starts at 0 and moves only by AdvanceMovieClock.
void SetManualMovieClock(bool on);
void AdvanceMovieClock(DWORD ms);

// What one graph has done so far.
struct MovieStats {
  int framesDecoded = 0;    // pictures out of the decoder
  int framesDelivered = 0;  // pictures converted for the window or the renderer
  int framesPresented = 0;  // pictures the video window presented
  int decodeErrors = 0;     // packets or frames the decoder refused
  double maxDriftMs = 0;    // largest |sound clock - picture time| when a picture was presented
  double meanDriftMs = 0;
  bool audioClock = false;  // the sound's clock drives the picture now
  int framesOnAudioClock = 0;  // pictures presented while it did
  bool complete = false;
  double streamingCpuMs = 0;  // processor time of the streaming thread until completion
  double audioQueuedMs = 0;   // decoded sound waiting for the mixer
};
MovieStats GetMovieStats(IUnknown* graph);

// Graphs alive in the process (tests check for leaks).
int LiveFilterGraphs();
// Movies whose streaming thread and decoders are still there, a released graph's among them
// until its retiring thread has freed them; and the wait for that, with its hold.
int LiveMoviePlaybacks();
void FinishMovieRetiring();
void HoldMovieRetiring(bool held);

}  // namespace platform::testing
