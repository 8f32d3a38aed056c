// The filter graph manager: one object answering the graph, control, position, event, audio and
// video window interfaces over one MoviePlayback, the source filter it opens, and the base of
// the caller's own video renderers.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/MoviePlayback.h"
#include "platform/dshow/dshow.h"
#include "platform/kernel/HostPath.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"

// Identifiers of our own ("VELM" "DS" ...).
#define VELMORA_DSHOW_GUID(name, n) \
  const GUID name = {0x56454C4Du, 0x4453, static_cast<WORD>(n), {0x9E, 0x31, 0x6D, 0x6F, 0x76, 0x69, 0x65, 0x00}}
// The identifiers differ from one another in the second argument alone, which becomes Data3, so a
// new one needs a number not yet used in this list.
VELMORA_DSHOW_GUID(CLSID_FilterGraph, 0x0001);
VELMORA_DSHOW_GUID(IID_IGraphBuilder, 0x0101);
VELMORA_DSHOW_GUID(IID_IMediaControl, 0x0102);
VELMORA_DSHOW_GUID(IID_IMediaPosition, 0x0103);
VELMORA_DSHOW_GUID(IID_IMediaEvent, 0x0104);
VELMORA_DSHOW_GUID(IID_IBasicAudio, 0x0105);
VELMORA_DSHOW_GUID(IID_IVideoWindow, 0x0106);
VELMORA_DSHOW_GUID(IID_IBaseFilter, 0x0107);
VELMORA_DSHOW_GUID(IID_IPin, 0x0108);
VELMORA_DSHOW_GUID(IID_IUnknown, 0x0100);
VELMORA_DSHOW_GUID(MEDIATYPE_Video, 0x0201);
VELMORA_DSHOW_GUID(MEDIATYPE_Audio, 0x0202);
VELMORA_DSHOW_GUID(MEDIASUBTYPE_RGB24, 0x0301);
VELMORA_DSHOW_GUID(MEDIASUBTYPE_RGB32, 0x0302);
VELMORA_DSHOW_GUID(MEDIASUBTYPE_PCM, 0x0303);
VELMORA_DSHOW_GUID(FORMAT_VideoInfo, 0x0401);
VELMORA_DSHOW_GUID(FORMAT_WaveFormatEx, 0x0402);
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// Two null names count as equal, a null and a string do not. Otherwise the comparison is exact and
// case counts, so "in" does not find the pin "In".
bool SameName(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::u16string_view(a) == std::u16string_view(b);
}

}  // namespace

// ---- CMediaType

CMediaType::CMediaType() : AM_MEDIA_TYPE{} {}

// The base is zeroed before the assignment runs, because the assignment frees pbFormat and would
// otherwise free an uninitialised pointer.
CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} { *this = other; }

// A deep copy: the plain fields come over together and SetFormat duplicates the format block, so
// that each object frees its own. If that allocation fails, this object ends up with no block and
// a cbFormat of 0.
CMediaType& CMediaType::operator=(const CMediaType& other) {
  // Without this check the free below would release the very block that is about to be copied.
  if (this == &other) return *this;
  const BYTE* format = other.pbFormat;
  const ULONG length = other.cbFormat;
  std::free(pbFormat);
  static_cast<AM_MEDIA_TYPE&>(*this) = other;
  // The base assignment has just copied the other object's pointer. It must be cleared before
  // SetFormat, which starts by freeing pbFormat and would free the other object's block. pUnk is
  // cleared because no reference is taken on it here.
  pbFormat = nullptr;
  cbFormat = 0;
  pUnk = nullptr;
  SetFormat(format, length);
  return *this;
}

// The block comes from malloc in SetFormat, so free is its match. Code that fills pbFormat by hand
// has to allocate it the same way.
CMediaType::~CMediaType() { std::free(pbFormat); }

// Replaces the format block with a copy of length bytes. The old block goes first, so format must
// not point into it. A null or empty format leaves no block and counts as success; a failed
// allocation returns false, also with no block. cbFormat is set last, so a length set here goes
// with a real block.
bool CMediaType::SetFormat(const void* format, ULONG length) {
  std::free(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
  if (format == nullptr || length == 0) return true;
  pbFormat = static_cast<BYTE*>(std::malloc(length));
  if (pbFormat == nullptr) return false;
  std::memcpy(pbFormat, format, length);
  cbFormat = length;
  return true;
}

// ---- The video renderer base

// The renderer's own counting: the identity an unaggregated renderer answers with.
class CBaseVideoRenderer::Inner final : public IUnknown {
 public:
  // The pointer is not counted: the filter creates this object in its constructor and deletes it
  // in its destructor, and a counted pointer would keep the pair alive for good.
  explicit Inner(CBaseVideoRenderer* filter) : m_Filter(filter) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The answer is this object and not the filter, because the filter's own IUnknown methods go
    // to its owner. An outer object needs this pointer to reach the renderer's own count.
    if (iid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (iid == IID_IBaseFilter) {
      *object = static_cast<IBaseFilter*>(m_Filter);
      // Counted through the filter, which forwards to m_Owner. For a renderer standing alone that
      // ends in m_Refs below; inside an outer object the outer count rises, which is also where
      // the returned interface will be released.
      m_Filter->AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_Refs; }
  // Deleting the filter deletes this object too, through the filter's destructor. The count is
  // therefore kept in a local, and no member is touched after the delete.
  ULONG Release() override {
    const ULONG left = --m_Refs;
    if (left == 0) delete m_Filter;
    return left;
  }

 private:
  CBaseVideoRenderer* m_Filter;
  // Starts at one for the creator, who owns a reference without having called AddRef.
  std::atomic<ULONG> m_Refs{1};
};

// A pin counted with its filter: a reference to either keeps both alive. Outside an unnamed
// namespace: the renderer's pin, a class every file may name, derives from it.
template <class Filter, PIN_DIRECTION kDirection>
class CountedPin : public IPin {
 public:
  explicit CountedPin(Filter* filter) : m_Filter(filter) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IPin || iid == IID_IUnknown) {
      *object = static_cast<IPin*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return m_Filter->AddRef(); }
  ULONG Release() override { return m_Filter->Release(); }
  HRESULT QueryDirection(PIN_DIRECTION* direction) override {
    if (direction == nullptr) return E_POINTER;
    *direction = kDirection;
    return S_OK;
  }
  // A connected peer is returned with a reference the caller must release. An unconnected pin
  // stores null and returns VFW_E_NOT_CONNECTED, so the output is defined in both cases.
  HRESULT ConnectedTo(IPin** pin) override {
    if (pin == nullptr) return E_POINTER;
    *pin = m_Connected;
    if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
    m_Connected->AddRef();
    return S_OK;
  }
  Filter* GetFilter() const { return m_Filter; }

  IPin* m_Connected = nullptr;  // not counted: the graph holds both filters

 private:
  // A plain pointer to the filter that owns this pin and so outlives it.
  Filter* m_Filter;
};


// The input pin "In".
class CBaseVideoRenderer::InputPin final : public CountedPin<CBaseVideoRenderer, PINDIR_INPUT> {
 public:
  using CountedPin::CountedPin;
  // Written by the graph through CBaseVideoRendererAccess when it runs, pauses or stops, and read
  // back by the filter's GetState.
  FILTER_STATE m_State = State_Stopped;
};

// Without an outer object the owner is the renderer's own Inner, so the three IUnknown methods
// below can forward to m_Owner in both cases. The outer pointer is stored without a reference,
// since the outer object holds the renderer and a counted pointer back would form a cycle. The
// name is not used.
CBaseVideoRenderer::CBaseVideoRenderer(REFCLSID clsid, LPCWSTR, LPUNKNOWN outer, HRESULT* result)
    : m_ClassId(clsid), m_Inner(new Inner(this)), m_Pin(new InputPin(this)) {
  m_Owner = outer != nullptr ? outer : static_cast<IUnknown*>(m_Inner);
  if (result != nullptr) *result = S_OK;
}

CBaseVideoRenderer::~CBaseVideoRenderer() {
  delete m_Pin;
  delete m_Inner;
}

HRESULT CBaseVideoRenderer::QueryInterface(REFIID iid, void** object) { return m_Owner->QueryInterface(iid, object); }
ULONG CBaseVideoRenderer::AddRef() { return m_Owner->AddRef(); }
ULONG CBaseVideoRenderer::Release() { return m_Owner->Release(); }

// The pin is returned with a reference, which is counted on the filter and through it on the
// owner. An unknown name leaves null in the output.
HRESULT CBaseVideoRenderer::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  *pin = nullptr;
  if (!SameName(id, u"In")) return VFW_E_NOT_FOUND;
  *pin = m_Pin;
  m_Pin->AddRef();
  return S_OK;
}

// The wait time is ignored: the graph writes the state before its own Run, Pause or Stop returns,
// so there is no change in progress to wait for.
HRESULT CBaseVideoRenderer::GetState(DWORD, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_Pin->m_State;
  return S_OK;
}

// Accepts whatever type it is given. A failure returned from an override makes FilterGraph::Render
// pass this renderer over and try the next filter.
HRESULT CBaseVideoRenderer::SetMediaType(const CMediaType*) { return S_OK; }

bool CBaseVideoRenderer::IsConnected() const { return m_Pin->m_Connected != nullptr; }

// Lets the graph write to the renderer's pin without adding such calls to the class that callers
// derive from. The pin given to Connect is not counted, and null disconnects.
class CBaseVideoRendererAccess {
 public:
  static void Connect(CBaseVideoRenderer* renderer, IPin* output) { renderer->m_Pin->m_Connected = output; }
  static void SetState(CBaseVideoRenderer* renderer, FILTER_STATE state) { renderer->m_Pin->m_State = state; }
};

namespace platform::dshow {
namespace {

// Raised in the graph's constructor and lowered as the last step of its destructor.
std::atomic<int> g_liveGraphs{0};
// When set, CreateFilterGraph passes the request to this function instead of building a
// FilterGraph.
std::atomic<ComClassFactory> g_factoryOverride{nullptr};

class FilterGraph;

// The source filter: the opened file, with its one output pin "Output".
class SourceFilter final : public IBaseFilter {
 public:
  class OutputPin final : public CountedPin<SourceFilter, PINDIR_OUTPUT> {
   public:
    using CountedPin::CountedPin;
    SourceFilter* Filter() const { return GetFilter(); }
  };

  // The graph pointer is not counted: the graph holds a reference to this filter, and one back
  // would keep both alive. The graph clears it through Detach when it is destroyed, because the
  // caller may hold the filter for longer.
  explicit SourceFilter(FilterGraph* graph) : m_Graph(graph), m_Pin(this) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IBaseFilter || iid == IID_IUnknown) {
      *object = static_cast<IBaseFilter*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_Refs; }
  ULONG Release() override {
    const ULONG left = --m_Refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT FindPin(LPCWSTR id, IPin** pin) override {
    if (pin == nullptr) return E_POINTER;
    *pin = nullptr;
    if (!SameName(id, u"Output")) return VFW_E_NOT_FOUND;
    *pin = &m_Pin;
    m_Pin.AddRef();
    return S_OK;
  }
  HRESULT GetState(DWORD, FILTER_STATE* state) override {
    if (state == nullptr) return E_POINTER;
    *state = State_Stopped;
    return S_OK;
  }
  // Null once the graph is gone. Render compares it with itself to refuse a pin that belongs to
  // another graph.
  FilterGraph* Graph() const { return m_Graph; }
  void Detach() { m_Graph = nullptr; }

 private:
  // Private, so that the object ends through Release and cannot be made on the stack, where its
  // "delete this" would be fatal.
  ~SourceFilter() = default;
  FilterGraph* m_Graph;
  OutputPin m_Pin;
  std::atomic<ULONG> m_Refs{1};
};

// One picture handed to a renderer; it lives in the sink that hands it over.
class Sample final : public IMediaSample {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants, because the sample is a member of its sink and Release does not
  // destroy it. A reference does not preserve the bytes either: the next picture goes into the
  // same buffer, so a renderer has to copy what it needs before DoRenderSample returns.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** buffer) override {
    if (buffer == nullptr) return E_POINTER;
    *buffer = bytes;
    return S_OK;
  }
  LONG GetSize() override { return size; }
  LONG GetActualDataLength() override { return length; }
  // Turns seconds into units of 100 ns. A picture at 0.5 s with a frame time of 0.25 s gives
  // 5,000,000 and 7,500,000. The end is an estimate from the average frame time, not the time of
  // the picture that follows.
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override {
    if (start != nullptr) *start = static_cast<REFERENCE_TIME>(time * 1e7);
    if (end != nullptr) *end = static_cast<REFERENCE_TIME>((time + frameTime) * 1e7);
    return S_OK;
  }
  BYTE* bytes = nullptr;
  LONG size = 0;
  LONG length = 0;
  double time = 0;
  double frameTime = 0;
};

// Pictures into the caller's renderer, on the streaming thread, as bottom-up RGB24.
class RendererSink final : public VideoSink {
 public:
  // Rows of RGB24 are padded to a multiple of four bytes, as a bitmap requires: a width of 5 needs
  // 15 bytes and gets (15 + 3) & ~3 = 16. Render works out the stride for the media type with the
  // same formula, so the two must stay alike.
  RendererSink(CBaseVideoRenderer* renderer, int width, int height, double frameTime)
      : m_Renderer(renderer), m_Width(width), m_Height(height), m_Stride((width * 3 + 3) & ~3) {
    m_Sample.frameTime = frameTime;
  }
  // Takes ownership of the picture and frees it right after the conversion, whether that worked or
  // not, since the renderer sees the converted bytes alone. A picture that fails to convert is
  // dropped without a call to the renderer. DoRenderSample runs inside this call, so a slow
  // renderer holds up the thread that delivers pictures.
  void TakePicture(AVFrame* picture, double time) override {
    const size_t rows = static_cast<size_t>(m_Stride) * m_Height;
    // The buffer has slack past the last row, which the sizes given to the renderer below leave
    // out.
    m_Bytes.resize(rows + kPictureSlackBytes);
    const bool converted = m_Converter.Convert(picture, m_Bytes.data(), m_Stride, m_Width, m_Height, true);
    FreePicture(picture);
    if (!converted) return;
    m_Sample.bytes = m_Bytes.data();
    m_Sample.size = m_Sample.length = static_cast<LONG>(rows);
    m_Sample.time = time;
    m_Renderer->DoRenderSample(&m_Sample);
  }
  // Nothing waits here: DoRenderSample has returned by the time TakePicture does.
  bool Taken() override { return true; }

 private:
  CBaseVideoRenderer* m_Renderer;
  int m_Width, m_Height, m_Stride;
  PictureConverter m_Converter;
  std::vector<uint8_t> m_Bytes;
  Sample m_Sample;
};

// The video window: a rectangle of the owner window. The streaming thread leaves each picture
// due; the owner's thread, at its next message pump, scales it into the rectangle and presents
// the whole client area, so a picture is never shown half written and the streaming thread
// decodes the next one meanwhile.
class WindowSink final : public VideoSink, public platform::PumpHook {
 public:
  explicit WindowSink(MoviePlayback* playback) : m_Playback(playback) {}
  // Pictures still waiting belong to this object and are freed here. The hook goes first, because
  // a pump could otherwise call OnPump on an object that is being destroyed.
  ~WindowSink() override {
    Unhook();
    for (auto& waiting : m_Waiting) FreePicture(waiting.first);
  }
  // Once it returns no pump presents for this window any more.
  void Unhook() {
    // The flag turns a second call into a no-op: the graph's destructor calls this before it
    // retires the playback, and the destructor above calls it again.
    if (m_Hooked) platform::RemovePumpHook(this);
    m_Hooked = false;
  }

  void SetOwner(HWND owner) {
    // The hook runs on the thread that sets the owner: the owner window's own.
    bool hook;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      m_Owner = owner;
      // The hook is added once, with the first owner that is not null. A later null owner leaves
      // it in place, and OnPump then returns early.
      hook = !m_Hooked && owner != nullptr;
      m_Hooked = m_Hooked || hook;
    }
    // Called after the lock is released, so m_Lock is not held while the window layer's code runs.
    if (hook) platform::AddPumpHook(this);
  }
  HWND Owner() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Owner;
  }
  // Stored as edges: 10, 20, 320, 240 becomes left 10, top 20, right 330, bottom 260, and
  // GetWindowPosition subtracts them again. Nothing is redrawn here; the new place shows with the
  // next picture presented.
  void SetRect(LONG left, LONG top, LONG width, LONG height) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Rect = {left, top, left + width, top + height};
  }
  RECT Rect() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Rect;
  }
  void SetVisible(bool visible) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Visible = visible;
  }
  bool Visible() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Visible;
  }

  // The queue owns the picture from here on. It is freed when a newer one replaces it, after
  // OnPump has handled it, or in the destructor.
  void TakePicture(AVFrame* picture, double time) override {
    std::lock_guard<std::mutex> guard(m_Lock);
    // In time, a picture not shown yet is late: the newer one replaces it. In free run every
    // picture is shown, in order.
    if (!MoviePlayback::IsFreeRun()) {
      for (auto& waiting : m_Waiting) FreePicture(waiting.first);
      m_Waiting.clear();
    }
    m_Waiting.emplace_back(picture, time);
  }
  // One picture may wait while the next is decoded.
  bool Taken() override {
    std::lock_guard<std::mutex> guard(m_Lock);
    // A hidden or ownerless window answers true at any queue length, because no pump would empty
    // the queue and a wait for room would not end.
    return m_Waiting.size() < 2 || !m_Visible || m_Owner == nullptr;
  }
  bool Idle() override {
    std::lock_guard<std::mutex> guard(m_Lock);
    // A window that cannot show pictures counts as idle even with some queued, since OnPump leaves
    // them where they are.
    return m_Waiting.empty() || !m_Visible || m_Owner == nullptr;
  }

  // Handles at most one picture for each message pump, the oldest. What it needs is copied out
  // under the lock, and the scaling and presenting run without it, so the streaming thread can
  // queue the next picture meanwhile. The converter and the two pixel buffers need no lock, as
  // they are used in this method alone.
  void OnPump() override {
    AVFrame* picture;
    double time;
    HWND owner;
    RECT rect;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      if (m_Waiting.empty() || !m_Visible || m_Owner == nullptr) return;
      picture = m_Waiting.front().first;
      time = m_Waiting.front().second;
      // The picture now belongs to this call, so each branch below has to lead to the FreePicture
      // at the end; do not return early.
      m_Waiting.pop_front();
      owner = m_Owner;
      rect = m_Rect;
    }
    RECT client{};
    // SetWindowPosition puts no upper limit on the size, so each side is held to 4096 here, which
    // bounds the scaling buffer. A side of zero skips the drawing.
    const int width = std::clamp<int>(rect.right - rect.left, 0, 4096);
    const int height = std::clamp<int>(rect.bottom - rect.top, 0, 4096);
    if (GetClientRect(owner, &client) && client.right > 0 && client.bottom > 0 && width > 0 && height > 0) {
      const int cw = client.right, ch = client.bottom;
      // A rectangle that covers the client area exactly is converted straight into the frame,
      // which saves the black fill and the row copies of the other branch.
      if (rect.left == 0 && rect.top == 0 && width == cw && height == ch) {
        // The buffer counts 32-bit pixels, hence the slack bytes divided by four.
        m_Frame.resize(static_cast<size_t>(cw) * ch + kPictureSlackBytes / 4);
        if (m_Converter.Convert(picture, reinterpret_cast<uint8_t*>(m_Frame.data()), cw * 4, cw, ch, false))
          platform::PresentFrame(owner, m_Frame.data(), cw, ch, cw * 4);
      } else {
        // The rest of the client area is black, as the owner's background behind a child window.
        m_Video.resize(static_cast<size_t>(width) * height + kPictureSlackBytes / 4);
        // Every pixel is set to 0 again, so nothing of an earlier picture remains around a
        // rectangle that has moved. No slack is needed, because in this branch the converter
        // writes to m_Video.
        m_Frame.assign(static_cast<size_t>(cw) * ch, 0);
        if (m_Converter.Convert(picture, reinterpret_cast<uint8_t*>(m_Video.data()), width * 4, width, height, false)) {
          // Bounds of the picture's columns that fall inside the client area. With a left edge of
          // -10, a width of 100 and a client width of 80, x0 is 10 and x1 is min(100, 90) = 90, so
          // 80 pixels go to client column 0 onwards. When the rectangle lies wholly to one side,
          // x1 is not above x0 and no row is copied.
          const int x0 = std::max<int>(0, -rect.left), x1 = std::min<int>(width, cw - rect.left);
          for (int y = 0; y < height && x1 > x0; ++y) {
            const int dy = rect.top + y;
            // Rows above or below the client area would index outside m_Frame.
            if (dy < 0 || dy >= ch) continue;
            std::memcpy(&m_Frame[static_cast<size_t>(dy) * cw + rect.left + x0],
                        &m_Video[static_cast<size_t>(y) * width + x0], static_cast<size_t>(x1 - x0) * 4);
          }
          platform::PresentFrame(owner, m_Frame.data(), cw, ch, cw * 4);
        }
      }
    }
    // Reached even when nothing was drawn, for example with an empty client area, so the picture
    // is still freed and the playback still hears that its time has been dealt with.
    FreePicture(picture);
    m_Playback->NotePresented(time);
  }

 private:
  // Not owned. The graph unhooks this window before it gives up the playback, so OnPump does not
  // reach one that is gone.
  MoviePlayback* m_Playback;
  // Guards the owner, the visibility, the rectangle and the queue, which the caller's methods, the
  // streaming thread and the pump share.
  std::mutex m_Lock;
  HWND m_Owner = nullptr;
  bool m_Hooked = false;
  bool m_Visible = false;
  RECT m_Rect{0, 0, 0, 0};
  std::deque<std::pair<AVFrame*, double>> m_Waiting;
  // The owner's thread's alone.
  PictureConverter m_Converter;
  std::vector<uint32_t> m_Frame;
  std::vector<uint32_t> m_Video;
};

// A file is opened once for each graph. AddSourceFilter leaves the wiring to a later Render, which
// looks for a renderer the caller has added, while RenderFile sends the pictures to a window. The
// control and position methods then forward to the playback. Once set, m_Playback and m_Window
// stay set until the destructor, and the methods of the optional interfaces rely on that.
class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaPosition,
                          public IMediaEvent,
                          public IBasicAudio,
                          public IVideoWindow {
 public:
  FilterGraph() { ++g_liveGraphs; }

  // IUnknown, for every interface.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // COM compares objects by their IUnknown pointer, so it has to be the same on each request.
    // With six interface bases there are six candidates, and the cast through IGraphBuilder
    // settles on one.
    if (iid == IID_IUnknown || iid == IID_IGraphBuilder)
      *object = static_cast<IGraphBuilder*>(this);
    else if (iid == IID_IMediaControl)
      *object = static_cast<IMediaControl*>(this);
    else if (iid == IID_IMediaPosition)
      *object = static_cast<IMediaPosition*>(this);
    else if (iid == IID_IMediaEvent)
      *object = static_cast<IMediaEvent*>(this);
    // Only a graph that plays sound has an audio renderer to ask.
    else if (iid == IID_IBasicAudio && m_Playback != nullptr && m_Playback->HasAudio())
      *object = static_cast<IBasicAudio*>(this);
    // Only a picture rendered into the window has a video window.
    else if (iid == IID_IVideoWindow && m_Window != nullptr)
      *object = static_cast<IVideoWindow*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_Refs; }
  ULONG Release() override {
    const ULONG left = --m_Refs;
    if (left == 0) delete this;
    return left;
  }

  // IGraphBuilder
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    if (filter == nullptr) return E_POINTER;
    // A filter added without a name gets one from the last digit of the filter count: with three
    // filters present it becomes "Filter 3".
    std::u16string key = name != nullptr ? std::u16string(name) : u"Filter " + std::u16string(1, u'0' + m_Filters.size() % 10);
    // Names are compared before the reference is taken, so a refused filter keeps the count it
    // came with.
    for (auto& entry : m_Filters)
      if (entry.second == key) return VFW_E_DUPLICATE_NAME;
    filter->AddRef();
    m_Filters.emplace_back(filter, std::move(key));
    return S_OK;
  }

  // Opens the file and wraps it in a source filter. A graph has a single playback, so a call with
  // one already open gives VFW_E_WRONG_STATE.
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** source) override {
    if (file == nullptr || source == nullptr) return E_POINTER;
    *source = nullptr;
    if (m_Playback != nullptr) return VFW_E_WRONG_STATE;
    std::string cp932;
    // The path goes through code page 932 before it is resolved to a host path. A name that does
    // not convert, or is empty, is reported as not found.
    if (!platform::WideToCp932(file, &cp932) || cp932.empty()) return VFW_E_NOT_FOUND;
    std::unique_ptr<MoviePlayback> playback;
    HRESULT hr = MoviePlayback::Open(platform::ResolveHostPathForRead(cp932), &playback);
    if (FAILED(hr)) return hr;
    m_Playback = std::move(playback);
    auto* filter = new SourceFilter(this);
    hr = AddFilter(filter, name != nullptr ? name : u"SOURCE");
    if (FAILED(hr)) {
      // The creation's reference is the only one at this point, so this destroys the filter.
      filter->Release();
      return hr;
    }
    // Not counted: the entry in m_Filters keeps the filter alive as long as the graph exists.
    m_Source = filter;
    *source = filter;  // the creation's reference is the caller's; the graph took its own
    return S_OK;
  }

  // Connects the source's output pin. Pictures go to the first filter in the list that is a free
  // renderer and accepts the format, sound is connected by the playback itself, and one of the two
  // is enough for success.
  HRESULT Render(IPin* output) override {
    auto* pin = dynamic_cast<SourceFilter::OutputPin*>(output);
    // Refuses null, pins of another kind and pins of another graph. A source whose graph is gone
    // has a null Graph() and fails here as well.
    if (pin == nullptr || pin->Filter()->Graph() != this || m_Playback == nullptr) return E_INVALIDARG;
    if (pin->m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
    bool rendered = false;
    if (m_Playback->HasVideo()) {
      const int width = m_Playback->VideoWidth(), height = m_Playback->VideoHeight();
      const int stride = (width * 3 + 3) & ~3;
      VIDEOINFOHEADER info{};
      info.rcSource = {0, 0, width, height};
      info.rcTarget = info.rcSource;
      // In units of 100 ns: an average of 0.25 s gives 2,500,000.
      info.AvgTimePerFrame = static_cast<REFERENCE_TIME>(m_Playback->AverageFrameTime() * 1e7);
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = width;
      info.bmiHeader.biHeight = height;  // bottom-up
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      // Padding included: 5 by 4 pixels have a stride of 16 and a size of 64 bytes, the length
      // RendererSink later puts into its samples.
      info.bmiHeader.biSizeImage = static_cast<DWORD>(stride) * height;
      CMediaType type;
      type.majortype = MEDIATYPE_Video;
      type.subtype = MEDIASUBTYPE_RGB24;
      type.formattype = FORMAT_VideoInfo;
      type.bFixedSizeSamples = TRUE;
      type.lSampleSize = info.bmiHeader.biSizeImage;
      type.SetFormat(&info, sizeof(info));
      for (auto& entry : m_Filters) {
        auto* renderer = dynamic_cast<CBaseVideoRenderer*>(entry.first);
        if (renderer == nullptr || renderer->IsConnected()) continue;
        // CheckMediaType has to return S_OK itself, because S_FALSE is a success code in COM and
        // yet means a refusal here. The next filter is tried after either kind of refusal.
        if (renderer->CheckMediaType(&type) != S_OK || FAILED(renderer->SetMediaType(&type))) continue;
        IPin* input = nullptr;
        renderer->FindPin(u"In", &input);
        CBaseVideoRendererAccess::Connect(renderer, output);
        pin->m_Connected = input;
        // FindPin returned a counted pin, while the connection pointers are not counted, so the
        // reference is given back.
        if (input != nullptr) input->Release();
        // The graph owns the sink and the playback receives a plain pointer, so the sink must last
        // until pictures stop coming. The destructor keeps to that order.
        m_RendererSink = std::make_unique<RendererSink>(renderer, width, height, m_Playback->AverageFrameTime());
        m_Playback->SetVideoSink(m_RendererSink.get());
        m_Renderer = renderer;
        rendered = true;
        break;
      }
    }
    if (m_Playback->HasAudio() && m_Playback->ConnectAudio(nullptr)) rendered = true;
    return rendered ? S_OK : VFW_E_CANNOT_RENDER;
  }

  // Opens and renders in one step, with the pictures going to a WindowSink instead of a renderer
  // filter. The window is created here and nowhere else, so IVideoWindow can be had after this
  // route alone. A play list is refused.
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override {
    if (playList != nullptr) return E_INVALIDARG;
    IBaseFilter* source = nullptr;
    HRESULT hr = AddSourceFilter(file, u"SOURCE", &source);
    if (FAILED(hr)) return hr;
    // The graph's list has its own reference, so the source stays alive.
    source->Release();
    if (m_Playback->HasVideo()) {
      m_Window = std::make_unique<WindowSink>(m_Playback.get());
      m_Playback->SetVideoSink(m_Window.get());
    }
    const bool sound = m_Playback->HasAudio() && m_Playback->ConnectAudio(nullptr);
    return m_Window != nullptr || sound ? S_OK : VFW_E_CANNOT_RENDER;
  }

  // IMediaControl
  HRESULT Run() override {
    if (m_Playback != nullptr) {
      // Made visible before the playback starts, because OnPump presents nothing for a hidden
      // window. With auto show off, visibility is left to put_Visible.
      if (m_Window != nullptr && m_AutoShow) m_Window->SetVisible(true);
      m_Playback->Run();
    }
    _SetState(State_Running);
    return S_OK;
  }
  HRESULT Pause() override {
    if (m_Playback != nullptr) {
      if (m_Window != nullptr && m_AutoShow) m_Window->SetVisible(true);
      m_Playback->Pause();
    }
    _SetState(State_Paused);
    return S_OK;
  }
  HRESULT Stop() override {
    if (m_Playback != nullptr) m_Playback->Stop();
    _SetState(State_Stopped);
    return S_OK;
  }
  HRESULT GetState(LONG, OAFilterState* state) override {
    if (state == nullptr) return E_POINTER;
    *state = m_Playback != nullptr ? m_Playback->GetState() : m_State;
    return S_OK;
  }

  // IMediaPosition
  HRESULT get_Duration(REFTIME* length) override {
    if (length == nullptr) return E_POINTER;
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    *length = m_Playback->Duration();
    return S_OK;
  }
  HRESULT put_CurrentPosition(REFTIME time) override {
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    // NaN and the infinities are refused here; a finite time outside the movie is passed on as it
    // is.
    if (!std::isfinite(time)) return E_INVALIDARG;
    m_Playback->SetPosition(time);
    return S_OK;
  }
  HRESULT get_CurrentPosition(REFTIME* time) override {
    if (time == nullptr) return E_POINTER;
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    *time = m_Playback->GetPosition();
    return S_OK;
  }
  HRESULT get_StopTime(REFTIME* time) override {
    if (time == nullptr) return E_POINTER;
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    *time = m_Playback->GetStopTime();
    return S_OK;
  }
  HRESULT put_StopTime(REFTIME time) override {
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    if (!std::isfinite(time)) return E_INVALIDARG;
    m_Playback->SetStopTime(time);
    return S_OK;
  }
  HRESULT put_Rate(double rate) override {
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    // Accepts rates above 0 up to and including 16, so the rate can neither stop nor reverse the
    // movie. NaN would slip through both comparisons, which is why isfinite is asked as well.
    if (!std::isfinite(rate) || rate <= 0.0 || rate > 16.0) return E_INVALIDARG;
    m_Playback->SetRate(rate);
    return S_OK;
  }
  HRESULT get_Rate(double* rate) override {
    if (rate == nullptr) return E_POINTER;
    if (m_Playback == nullptr) return VFW_E_NOT_CONNECTED;
    *rate = m_Playback->GetRate();
    return S_OK;
  }

  // IMediaEvent
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override {
    if (code == nullptr) return E_POINTER;
    // Cleared before anything can fail, so the caller does not read old values after E_ABORT. Both
    // stay 0 for a delivered event too, since TakeEvent fills in the code alone.
    if (param1 != nullptr) *param1 = 0;
    if (param2 != nullptr) *param2 = 0;
    *code = 0;
    if (m_Playback == nullptr) return E_ABORT;
    return m_Playback->TakeEvent(code, static_cast<DWORD>(std::max<LONG>(msTimeout, 0))) ? S_OK : E_ABORT;
  }
  // GetEvent hands out zero parameters, so there is nothing to free.
  HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override {
    if (code == nullptr) return E_POINTER;
    *code = 0;
    if (m_Playback == nullptr) return VFW_E_WRONG_STATE;
    // A wait that runs out leaves 0 in code; EC_COMPLETE is stored after the playback has reported
    // its end.
    if (!m_Playback->WaitComplete(static_cast<DWORD>(std::max<LONG>(msTimeout, 0)))) return VFW_E_TIMEOUT;
    *code = EC_COMPLETE;
    return S_OK;
  }

  // IBasicAudio
  HRESULT put_Volume(LONG volume) override {
    // In hundredths of a decibel, as DirectShow counts them: 0 is full volume and -10000 is
    // silence. m_Playback is used without a check because QueryInterface gives out IBasicAudio
    // only when a playback with sound exists.
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    m_Volume = volume;
    m_Playback->SetVolume(volume);
    return S_OK;
  }
  // Answers with the last value accepted by put_Volume, 0 at first, without asking the playback.
  HRESULT get_Volume(LONG* volume) override {
    if (volume == nullptr) return E_POINTER;
    *volume = m_Volume;
    return S_OK;
  }
  HRESULT put_Balance(LONG balance) override {
    // Also in hundredths of a decibel, with 0 as the centre and the sign choosing the side.
    if (balance < -10000 || balance > 10000) return E_INVALIDARG;
    m_Balance = balance;
    m_Playback->SetBalance(balance);
    return S_OK;
  }
  HRESULT get_Balance(LONG* balance) override {
    if (balance == nullptr) return E_POINTER;
    *balance = m_Balance;
    return S_OK;
  }

  // IVideoWindow
  HRESULT put_Owner(OAHWND owner) override {
    // m_Window needs no check in this group of methods: QueryInterface refuses IVideoWindow until
    // RenderFile has created the window.
    m_Window->SetOwner(reinterpret_cast<HWND>(owner));
    return S_OK;
  }
  HRESULT get_Owner(OAHWND* owner) override {
    if (owner == nullptr) return E_POINTER;
    *owner = reinterpret_cast<OAHWND>(m_Window->Owner());
    return S_OK;
  }
  HRESULT put_WindowStyle(LONG style) override {
    m_Style = style;
    return S_OK;
  }
  HRESULT put_MessageDrain(OAHWND drain) override {
    m_Drain = drain;
    return S_OK;
  }
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override {
    // A negative size is refused, but a negative position is allowed, as OnPump clips the picture
    // to the client area.
    if (width < 0 || height < 0) return E_INVALIDARG;
    m_Window->SetRect(left, top, width, height);
    return S_OK;
  }
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    RECT r = m_Window->Rect();
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT SetWindowForeground(LONG focus) override {
    m_Foreground = focus;
    return S_OK;
  }
  HRESULT put_AutoShow(LONG autoShow) override {
    m_AutoShow = autoShow != OAFALSE;
    return S_OK;
  }
  HRESULT put_Visible(LONG visible) override {
    // Independent of m_AutoShow: a window hidden here appears again with the next Run or Pause
    // unless auto show is off.
    m_Window->SetVisible(visible != OAFALSE);
    return S_OK;
  }
  HRESULT get_Visible(LONG* visible) override {
    if (visible == nullptr) return E_POINTER;
    *visible = m_Window->Visible() ? OATRUE : OAFALSE;
    return S_OK;
  }

  MoviePlayback* Playback() const { return m_Playback.get(); }

 private:
  ~FilterGraph() {
    // No pump presents any more, then the streaming thread hands out no more pictures, before
    // the sinks and the filters it hands pictures to go. The wait for that thread to end is
    // not the caller's: it may be in the middle of decoding.
    if (m_Window != nullptr) m_Window->Unhook();
    MoviePlayback::Retire(std::move(m_Playback));
    m_Window.reset();
    m_RendererSink.reset();
    // The caller may keep the renderer and the source for longer, so neither may go on pointing
    // into this graph's connection. Both steps come before the releases below, because m_Renderer
    // and m_Source are plain pointers that the references in m_Filters keep valid.
    if (m_Renderer != nullptr) CBaseVideoRendererAccess::Connect(m_Renderer, nullptr);
    if (m_Source != nullptr) m_Source->Detach();
    for (auto& entry : m_Filters) entry.first->Release();
    --g_liveGraphs;
  }

  // The playback keeps a state of its own. This copy serves GetState on a graph without a file,
  // and the renderer's pin.
  void _SetState(FILTER_STATE state) {
    m_State = state;
    if (m_Renderer != nullptr) CBaseVideoRendererAccess::SetState(m_Renderer, state);
  }

  std::atomic<ULONG> m_Refs{1};
  std::vector<std::pair<IBaseFilter*, std::u16string>> m_Filters;
  std::unique_ptr<MoviePlayback> m_Playback;
  std::unique_ptr<WindowSink> m_Window;
  std::unique_ptr<RendererSink> m_RendererSink;
  CBaseVideoRenderer* m_Renderer = nullptr;
  SourceFilter* m_Source = nullptr;
  FILTER_STATE m_State = State_Stopped;
  LONG m_Volume = 0;
  LONG m_Balance = 0;
  LONG m_Style = 0;
  LONG m_Foreground = 0;
  OAHWND m_Drain = 0;
  bool m_AutoShow = true;
};

// The new graph starts with one reference. A successful QueryInterface adds the caller's and
// Release drops the first; when the interface is refused, the same Release destroys the graph.
HRESULT CreateFilterGraph(REFIID iid, void** object) {
  if (ComClassFactory override = g_factoryOverride.load()) return override(iid, object);
  auto* graph = new FilterGraph;
  HRESULT hr = graph->QueryInterface(iid, object);
  graph->Release();
  return hr;
}

// Registers the class while static objects are initialised. The comma expression gives the
// constant its value, true, whatever the registration itself returns.
const bool g_registered = (platform::RegisterComClass(CLSID_FilterGraph, &CreateFilterGraph), true);

}  // namespace
}  // namespace platform::dshow

namespace platform::testing {

// Null brings the built-in graph back. Graphs that exist already are not affected, as the factory
// is consulted at creation.
void UseFilterGraphFactory(ComClassFactory factory) { platform::dshow::g_factoryOverride = factory; }

void SetMovieFreeRun(bool on) { platform::dshow::MoviePlayback::SetFreeRun(on); }

// Gives empty statistics for a null object, for one without IGraphBuilder and for a graph with no
// open file. The reference from QueryInterface is held until the numbers are copied, because the
// playback goes with the graph.
MovieStats GetMovieStats(IUnknown* graph) {
  IGraphBuilder* builder = nullptr;
  if (graph == nullptr || FAILED(graph->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&builder))))
    return {};
  // A graph made by the override factory may be of another class, hence the checked cast.
  auto* ours = dynamic_cast<platform::dshow::FilterGraph*>(builder);
  MovieStats stats = ours != nullptr && ours->Playback() != nullptr ? ours->Playback()->GetStats() : MovieStats{};
  builder->Release();
  return stats;
}

int LiveFilterGraphs() { return platform::dshow::g_liveGraphs; }

// Counted apart from the graphs: a graph's destructor hands its playback to Retire without waiting
// for the thread, so a playback may still be live after its graph is gone.
int LiveMoviePlaybacks() { return platform::dshow::MoviePlayback::Live(); }
void FinishMovieRetiring() { platform::dshow::MoviePlayback::FinishRetiring(); }
void HoldMovieRetiring(bool held) { platform::dshow::MoviePlayback::HoldRetiring(held); }

}  // namespace platform::testing
