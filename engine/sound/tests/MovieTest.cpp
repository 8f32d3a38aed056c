// The DirectShow holder, the movie window player against a graph that records what it is asked
// (and against the real one on a generated movie), and the movie texture player with its frame
// converters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/Direct3D8.h"
#include "platform/d3d8/D3D8Testing.h"
#include "engine/sound/DirectShow.h"
#include "engine/sound/MovieTexture.h"
#include "engine/sound/MovieWindow.h"
#include "platform/dshow/dshow.h"
#include "platform/dsound/tests/WaitFor.h"
#include "platform/kernel/Time.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleMovie.h"

namespace {

TEST(DirectShowManagerTest, OneHolderPerWindowWhateverHowOftenItIsInitialised) {
  CDirectShowManager manager;
  // These are made-up handles: the manager needs just two distinct keys here, not real windows.
  const HWND a = reinterpret_cast<HWND>(0x1001), b = reinterpret_cast<HWND>(0x1002);
  EXPECT_TRUE(manager.Initialize(a));
  CDirectShow* first = manager.Get(a);
  // A repeated Initialize answers true and keeps the existing holder, unlike the DirectSound
  // manager, which refuses a second call for the same window.
  EXPECT_TRUE(manager.Initialize(a));
  EXPECT_EQ(manager.GetCount(), 1u);
  EXPECT_EQ(manager.Get(a), first);
  EXPECT_EQ(manager.Get(b), nullptr);
  manager.Finalize(b);
  EXPECT_EQ(manager.GetCount(), 1u) << "finalising a window without a holder changes nothing";
  manager.Finalize(a);
  EXPECT_EQ(manager.GetCount(), 0u);
}

// A graph that answers every interface the window player asks for and records the calls.
class FakeGraph final : public IGraphBuilder,
                        public IMediaControl,
                        public IMediaPosition,
                        public IMediaEvent,
                        public IBasicAudio,
                        public IVideoWindow {
 public:
  // Points at the newest graph without owning it. Release sets it back to null when that graph is
  // deleted, so a test can't reach a dead one through it.
  static FakeGraph* last;
  static bool silent;
  // Stands in for the creation of the real filter graph. A new graph starts with one reference,
  // QueryInterface adds the caller's, and Release drops the first, so the caller ends up as sole
  // owner. If the interface is not supported, that Release deletes the graph and the caller gets
  // just the error code.
  static HRESULT Make(REFIID iid, void** object) {
    last = new FakeGraph;
    // Copied at creation, so a test has to set silent before it opens the player; changing it
    // later doesn't affect a graph that already exists.
    last->sound = !silent;
    HRESULT hr = last->QueryInterface(iid, object);
    last->Release();
    return hr;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // Each of the six bases brings its own IUnknown, so a direct cast would be ambiguous. COM also
    // expects the same IUnknown pointer on every request, hence the fixed route through
    // IGraphBuilder.
    if (iid == IID_IUnknown || iid == IID_IGraphBuilder) *object = static_cast<IGraphBuilder*>(this);
    if (iid == IID_IMediaControl) *object = static_cast<IMediaControl*>(this);
    if (iid == IID_IMediaPosition) *object = static_cast<IMediaPosition*>(this);
    if (iid == IID_IMediaEvent) *object = static_cast<IMediaEvent*>(this);
    // A graph without sound refuses this one interface and still answers the others, which is how
    // the player meets a movie that has no audio.
    if (iid == IID_IBasicAudio && sound) *object = static_cast<IBasicAudio*>(this);
    if (iid == IID_IVideoWindow) *object = static_cast<IVideoWindow*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the receiver has to release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // The count is kept in a local because the member no longer exists after the delete.
    const ULONG left = --refs;
    if (left == 0) {
      if (last == this) last = nullptr;
      delete this;
    }
    return left;
  }
  HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT Render(IPin*) override { return E_NOTIMPL; }
  HRESULT RenderFile(LPCWSTR file, LPCWSTR) override {
    // Only the first letter of the name is noted: "mov.pak" is recorded as "RenderFile m", a name
    // with another first letter as "RenderFile ?".
    calls.push_back("RenderFile " + std::string(file[0] == u'm' ? "m" : "?"));
    return S_OK;
  }
  // The comma expression stores the state and then returns S_OK; the other setters below use the
  // same form.
  HRESULT Run() override { return state = State_Running, S_OK; }
  HRESULT Pause() override { return state = State_Paused, S_OK; }
  HRESULT Stop() override {
    calls.push_back("Stop");
    return state = State_Stopped, S_OK;
  }
  // The state and the result code are set separately, so a test can pair a valid state with a
  // success code other than S_OK or with a failure.
  HRESULT GetState(LONG, OAFilterState* s) override { return *s = state, stateResult; }
  // The fourth decimal makes rounding visible: 12.3456 seconds truncate to 12345 ms but would
  // round to 12346.
  HRESULT get_Duration(REFTIME* t) override { return *t = 12.3456, S_OK; }
  HRESULT put_CurrentPosition(REFTIME t) override { return position = t, S_OK; }
  HRESULT get_CurrentPosition(REFTIME* t) override { return *t = position, S_OK; }
  HRESULT get_StopTime(REFTIME* t) override { return *t = stopTime, S_OK; }
  HRESULT put_StopTime(REFTIME t) override { return stopTime = t, S_OK; }
  HRESULT put_Rate(double r) override {
    calls.push_back("put_Rate");
    return rate = r, S_OK;
  }
  HRESULT get_Rate(double* r) override { return *r = rate, S_OK; }
  // No event is ever delivered, so nothing in these tests can learn from the event queue that the
  // movie has ended.
  HRESULT GetEvent(LONG*, LONG_PTR*, LONG_PTR*, LONG) override { return E_ABORT; }
  HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT WaitForCompletion(LONG, LONG*) override { return E_ABORT; }
  HRESULT put_Volume(LONG v) override { return volume = v, S_OK; }
  HRESULT get_Volume(LONG* v) override { return *v = volume, S_OK; }
  HRESULT put_Balance(LONG b) override { return balance = b, S_OK; }
  HRESULT get_Balance(LONG* b) override { return *b = balance, S_OK; }
  HRESULT put_Owner(OAHWND o) override { return owner = o, S_OK; }
  HRESULT get_Owner(OAHWND* o) override { return *o = owner, S_OK; }
  HRESULT put_WindowStyle(LONG s) override { return style = s, S_OK; }
  HRESULT put_MessageDrain(OAHWND d) override { return drain = d, S_OK; }
  HRESULT SetWindowPosition(LONG l, LONG t, LONG w, LONG h) override {
    // The fields hold left, top, width and height in that order, so rect.right is the width and
    // rect.bottom the height, not edges.
    rect = {l, t, w, h};
    return S_OK;
  }
  HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetWindowForeground(LONG f) override {
    calls.push_back(f == OATRUE ? "Foreground on" : "Foreground off");
    return S_OK;
  }
  HRESULT put_AutoShow(LONG a) override {
    calls.push_back(a == OAFALSE ? "AutoShow off" : "AutoShow on");
    return S_OK;
  }
  HRESULT put_Visible(LONG v) override {
    calls.push_back(v == OAFALSE ? "Hide" : "Show");
    return S_OK;
  }
  HRESULT get_Visible(LONG*) override { return E_NOTIMPL; }

  // Starts at 1 for the reference that Make gives up once the caller has its own.
  std::atomic<ULONG> refs{1};
  bool sound = true;
  OAFilterState state = State_Stopped;
  HRESULT stateResult = S_OK;
  REFTIME position = 0, stopTime = 0;
  double rate = 1.0;
  LONG volume = 0, balance = 0, style = 0;
  OAHWND owner = 0, drain = 0;
  RECT rect{};
  std::vector<std::string> calls;
};
FakeGraph* FakeGraph::last = nullptr;
bool FakeGraph::silent = false;

class MovieWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    // From here on, opening a movie creates a FakeGraph in place of the real graph.
    platform::testing::UseFilterGraphFactory(&FakeGraph::Make);
  }
  void TearDown() override {
    platform::testing::UseFilterGraphFactory(nullptr);
    // The flag is static and would otherwise carry over into the next test.
    FakeGraph::silent = false;
    DestroyWindow(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(MovieWindowTest, OpeningSetsTheVideoWindowOverTheOwnerAndStopsAtTheEnd) {
  CMovieWindow player;
  player.SetOwnerWindow(window_);
  ASSERT_TRUE(player.Open("mov.pak"));
  FakeGraph* graph = FakeGraph::last;
  ASSERT_NE(graph, nullptr);
  // The video window takes its owner, message target and size from the window given before Open,
  // so SetOwnerWindow has to come first.
  EXPECT_EQ(graph->owner, reinterpret_cast<OAHWND>(window_));
  EXPECT_EQ(graph->drain, reinterpret_cast<OAHWND>(window_));
  EXPECT_EQ(static_cast<DWORD>(graph->style), WS_CHILD | WS_CLIPSIBLINGS);
  EXPECT_EQ(graph->rect.right, 800);
  EXPECT_EQ(graph->rect.bottom, 600);
  // Open sets the stop time to the full duration that the graph reports.
  EXPECT_EQ(graph->stopTime, 12.3456);
  EXPECT_EQ(player.GetDurationMs(), 12345) << "truncated";
  graph->position = 1.9999;
  EXPECT_EQ(player.GetPositionMs(), 1999);
  // The player counts in milliseconds and the graph in seconds, so 250 arrives as 0.25.
  EXPECT_TRUE(player.SetPositionMs(250));
  EXPECT_DOUBLE_EQ(graph->position, 0.25);

  // A rate of zero is refused by the player itself and never reaches the graph, as the count of
  // put_Rate calls shows.
  EXPECT_FALSE(player.SetRate(0.0));
  EXPECT_EQ(std::count(graph->calls.begin(), graph->calls.end(), "put_Rate"), 0) << "nothing asked";
  EXPECT_TRUE(player.SetRate(1.5));
  EXPECT_EQ(player.GetRate(), 1.5);

  EXPECT_TRUE(player.SetVolume(800));
  // Levels are not passed on linearly: 800 reaches the graph as -322 and a balance of -500 as
  // -1001, while the getters give back the levels that were set.
  EXPECT_EQ(graph->volume, -322);
  EXPECT_EQ(player.GetVolumeLevel(), 800);
  EXPECT_TRUE(player.SetBalance(-500));
  EXPECT_EQ(graph->balance, -1001);
  EXPECT_EQ(player.GetBalanceLevel(), -500);

  // The extra reference keeps the graph alive after Close, so that its recorded calls can still be
  // read.
  graph->AddRef();
  player.Close();
  // Earlier calls don't matter here, just the last three and their order: the video window gives
  // up the foreground and stops showing itself before it is hidden.
  const std::vector<std::string> tail(graph->calls.end() - 3, graph->calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Foreground off", "AutoShow off", "Hide"}));
  EXPECT_FALSE(player.IsOpen());
  // This drops the test's own reference. A result of 0 means the player kept none, and it also
  // deletes the graph, so it must not be used afterwards.
  EXPECT_EQ(graph->Release(), 0u) << "every reference the player took was given back";
}

TEST_F(MovieWindowTest, StatesAreThoseGetStateAnswersWithASuccessCode) {
  CMovieWindow player;
  player.SetOwnerWindow(window_);
  EXPECT_FALSE(player.IsRunning());
  EXPECT_FALSE(player.IsPaused());
  EXPECT_FALSE(player.Run()) << "closed";
  ASSERT_TRUE(player.Open("mov.pak"));
  FakeGraph* graph = FakeGraph::last;
  EXPECT_TRUE(player.Run());
  EXPECT_TRUE(player.IsRunning());
  graph->state = State_Paused;
  // The top bit is clear, which makes this a success code although it is not S_OK. A player that
  // compared with S_OK would wrongly report that it is not paused.
  graph->stateResult = 0x00040237;  // still changing, but a success
  EXPECT_TRUE(player.IsPaused());
  EXPECT_FALSE(player.IsRunning());
  // The graph still stores the paused state, but a failed call makes the answer false whatever
  // state was written.
  graph->stateResult = E_FAIL;
  EXPECT_FALSE(player.IsPaused());
}

TEST_F(MovieWindowTest, WithoutSoundTheLevelsAnswerFalseButAreStillComputed) {
  // A player that was never opened answers false or zero to these calls, so they need no check for
  // an open movie.
  CMovieWindow closed;
  EXPECT_FALSE(closed.SetVolume(800));
  EXPECT_EQ(closed.GetVolumeRaw(), 0);
  EXPECT_EQ(closed.GetDurationMs(), 0);
  EXPECT_EQ(closed.GetRate(), 0.0);

  // Has to be set before Open, because the graph copies the flag when it is made.
  FakeGraph::silent = true;
  CMovieWindow player;
  player.SetOwnerWindow(window_);
  ASSERT_TRUE(player.Open("mov.pak")) << "a movie without sound plays";
  EXPECT_TRUE(player.Run());
  EXPECT_FALSE(player.SetVolume(800));
  EXPECT_FALSE(player.SetBalance(-500));
  // The refused SetVolume left the graph's own volume at its starting value.
  EXPECT_EQ(FakeGraph::last->volume, 0);
}

// The real graph on a generated movie.
class MovieFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sampledata::MovieOptions o;
    o.width = 200;
    o.height = 150;
    o.seconds = 2.0;
    // The static is built in the first SetUp and shared by the tests after it, so the options
    // above take effect just once per run.
    static const std::string movie = sampledata::MakeMovie(o);
    testsupport::WriteFileBytes(dir_.File("mov.pak"), movie);
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    // Runs after the test body, so a player declared there has already been destroyed and must
    // have released its graph.
    EXPECT_EQ(platform::testing::LiveFilterGraphs(), 0);
  }
  testsupport::TempDir dir_;
  HWND window_ = nullptr;
};

TEST_F(MovieFileTest, AMissingFileOpensNothingAndLeavesNoVideoWindow) {
  CMovieWindow player;
  player.SetOwnerWindow(window_);
  // The serial of the last presented frame is noted before the attempt; an unchanged value at the
  // end means that nothing was drawn in between.
  const uint64_t serial = platform::GetLastPresentedFrame().serial;
  EXPECT_FALSE(player.Open("none.pak"));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_FALSE(player.Run());
  EXPECT_FALSE(player.IsRunning());
  MSG msg;
  // Waiting messages are drained first, so that a paint still in the queue would show up in the
  // serial checked next.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(platform::GetLastPresentedFrame().serial, serial) << "nothing shown";
}

TEST_F(MovieFileTest, TheGeneratedMoviePlaysAndIsJudgedEndedByItsPosition) {
  // This setting is global, so it is switched off again at the end of the test.
  platform::testing::SetMovieFreeRun(true);
  CMovieWindow player;
  player.SetOwnerWindow(window_);
  // The file was written as "mov.pak"; opening it in capitals shows that letter case in the name
  // doesn't matter.
  ASSERT_TRUE(player.Open("MOV.PAK"));
  EXPECT_NEAR(player.GetDurationMs(), 2000, 100);
  EXPECT_TRUE(player.SetVolume(500));
  EXPECT_TRUE(player.Run());
  // The wait has to pump messages itself, since nothing else serves this thread's window while the
  // movie plays.
  EXPECT_TRUE(testwait::WaitFor([&] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Counts as ended within 20 ms of the duration, so the position need not land exactly on the
    // last millisecond.
    return player.GetPositionMs() >= player.GetDurationMs() - 20;
  }));
  // The state can't tell that a movie is over, because it stays running past the stop time;
  // comparing the position with the duration is the way to find out.
  EXPECT_TRUE(player.IsRunning()) << "the stop time leaves the graph running";
  EXPECT_TRUE(player.Stop());
  platform::testing::SetMovieFreeRun(false);
}

// A row takes three bytes per pixel, rounded up to a multiple of four: 320 pixels need 960 bytes
// and no padding, 321 need 963 and get 964, and a single pixel needs 3 and gets 4.
TEST(MovieTextureTest, SourceRowsArePaddedToFourBytes) {
  EXPECT_EQ(MovieSourceStride(320), 960);
  EXPECT_EQ(MovieSourceStride(321), 964);
  EXPECT_EQ(MovieSourceStride(1), 4);
}

TEST(MovieTextureTest, EachTextureFormatHasItsConverter) {
  // Two rows, bottom-up: the source's second row is the picture's top.
  const uint8_t source[8] = {0x12, 0x34, 0x56, 0, 0xFF, 0xFF, 0xFF, 0};
  // The bottom pixel can be traced by hand. For R5G6B5, 0x56 >> 3 is 10, 0x34 >> 2 is 13 and 0x12
  // >> 3 is 2, which pack to 0x51A2. Alpha bits come out as ones. Unused bits stay zero in
  // X8R8G8B8 and X1R5G5B5 but are ones in X4R4G4B4, which therefore gives the same values as
  // A4R4G4B4.
  const struct {
    D3DFORMAT format;
    uint32_t top;     // from B FF G FF R FF
    uint32_t bottom;  // from B 12 G 34 R 56
  } cases[] = {
      {D3DFMT_R5G6B5, 0xFFFF, 0x51A2},         {D3DFMT_X8R8G8B8, 0x00FFFFFF, 0x00563412},
      {D3DFMT_A8R8G8B8, 0xFFFFFFFF, 0xFF563412}, {D3DFMT_X1R5G5B5, 0x7FFF, 0x28C2},
      {D3DFMT_A1R5G5B5, 0xFFFF, 0xA8C2},       {D3DFMT_A4R4G4B4, 0xFFFF, 0xF531},
      {D3DFMT_X4R4G4B4, 0xFFFF, 0xF531},       {D3DFMT_R3G3B2, 0xFF, 0x44},
      {D3DFMT_A8R3G3B2, 0xFFFF, 0xFF44},       {D3DFMT_R8G8B8, 0xFFFFFF, 0x563412},
  };
  for (const auto& c : cases) {
    int bytes = 0;
    FrameConverter convert = FrameConverterOf(c.format, &bytes);
    ASSERT_NE(convert, nullptr) << c.format;
    uint8_t out[16] = {};
    // Destination rows are 8 bytes apart and source rows 4, for a picture 1 pixel wide and 2 high.
    // The picture's second row is therefore found at out + 8.
    convert(out, source, 8, 4, 1, 2);
    uint32_t top = 0, bottom = 0;
    // Copies just the bytes of one pixel into a zeroed integer, so formats of one to four bytes
    // can be compared with the same table type.
    std::memcpy(&top, out, static_cast<size_t>(bytes));
    std::memcpy(&bottom, out + 8, static_cast<size_t>(bytes));
    EXPECT_EQ(top, c.top) << c.format;
    EXPECT_EQ(bottom, c.bottom) << c.format;
  }
  // A format without a converter gives a null function, so the result has to be checked before it
  // is called.
  EXPECT_EQ(FrameConverterOf(D3DFMT_A8), nullptr) << "nothing written";
}

TEST(MovieTextureTest, OnlyRgb24VideoWithAVideoInfoFormatIsAccepted) {
  HRESULT hr = E_FAIL;
  // The object is reference counted, so it is ended by the Release at the bottom of the test,
  // which must reach 0, and not by delete.
  auto* renderer = new CTextureRenderer(nullptr, nullptr, &hr);
  EXPECT_EQ(hr, S_OK);
  CMediaType type;
  type.majortype = MEDIATYPE_Video;
  type.subtype = MEDIASUBTYPE_RGB24;
  type.formattype = FORMAT_VideoInfo;
  EXPECT_EQ(renderer->CheckMediaType(&type), S_OK);
  type.subtype = MEDIASUBTYPE_RGB32;
  EXPECT_EQ(renderer->CheckMediaType(&type), E_FAIL);
  type.subtype = MEDIASUBTYPE_RGB24;
  type.majortype = MEDIATYPE_Audio;
  EXPECT_EQ(renderer->CheckMediaType(&type), E_FAIL);
  type.formattype = FORMAT_WaveFormatEx;
  // The major type is still audio here, yet the answer changes from E_FAIL to E_INVALIDARG. The
  // format type is therefore judged before the major type.
  EXPECT_EQ(renderer->CheckMediaType(&type), E_INVALIDARG);
  EXPECT_EQ(renderer->DoRenderSample(nullptr), E_FAIL) << "no texture yet";
  EXPECT_EQ(renderer->Release(), 0u);
}

// A sample of any length the test chooses.
class ShortSample final : public IMediaSample {
 public:
  explicit ShortSample(LONG length) : bytes(static_cast<size_t>(length)) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** p) override { return *p = bytes.data(), S_OK; }
  LONG GetSize() override { return static_cast<LONG>(bytes.size()); }
  LONG GetActualDataLength() override { return static_cast<LONG>(bytes.size()); }
  HRESULT GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
  std::vector<BYTE> bytes;
};

// A window registered as the thread's application, with Direct3D started on it.
class MovieTextureDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::d3d8::testing::ResetAll();
    app_.CreateWindowObject();
    // The application has to be registered before Start, which fetches the device through
    // CAppManager and not from the Direct3D manager.
    CAppManager::SetApp(&app_, 0);
    CWindowCreateParams params;
    params.clientWidth = 800;
    params.clientHeight = 600;
    params.clientSize = true;
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    hwnd_ = app_.GetHWnd();
    sampledata::MovieOptions o;
    o.width = 160;
    o.height = 120;
    o.seconds = 1.0;
    o.audio = false;
    static const std::string movie = sampledata::MakeMovie(o);
    testsupport::WriteFileBytes("clip.mpg", movie);
  }
  void TearDown() override {
    // Direct3D is shut down before the live objects are counted, and both happen while the window
    // still exists.
    CDirect3D8Manager::Finalize(hwnd_);
    EXPECT_EQ(platform::d3d8::testing::LiveObjectCount(), 0u) << "every Direct3D object was given back";
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
    platform::d3d8::testing::ResetAll();
  }
  // Returns null when Direct3D can't be started, so each test asserts on the result before it goes
  // on.
  CD3DDevice* Start() { return CDirect3D8Manager::Initialize(hwnd_) ? CAppManager::GetD3DDevice(nullptr) : nullptr; }

  testsupport::TempDir dir_;
  CAppBase app_;
  HWND hwnd_ = nullptr;
};

TEST_F(MovieTextureDeviceTest, EveryPictureReachesTheTextureWhole) {
  ASSERT_NE(Start(), nullptr);
  platform::testing::SetMovieFreeRun(true);
  {
    // The inner scope destroys the player before TearDown counts the Direct3D objects that are
    // left.
    CMovieTexture player;
    EXPECT_FALSE(player.Open("missing.mpg"));
    EXPECT_EQ(player.GetTexture(), nullptr);
    ASSERT_TRUE(player.Open("clip.mpg"));
    CTextureRenderer* renderer = player.GetRenderer();
    EXPECT_EQ(renderer->GetWidth(), 160);
    EXPECT_EQ(renderer->GetHeight(), 120);
    // 160 pixels of three bytes are 480, already a multiple of four, so there is no padding.
    EXPECT_EQ(renderer->GetStride(), 480);
    EXPECT_EQ(renderer->GetClassId(), CTextureRenderer::kClassId);
    EXPECT_TRUE(player.Run());
    ASSERT_TRUE(testwait::WaitFor([&] { return player.GetPositionMs() >= player.GetDurationMs(); }));
    CD3DTexture* texture = player.GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_X8R8G8B8);
    ASSERT_TRUE(texture->Lock());
    // The pitch is in bytes and the reader steps in 32-bit pixels, hence the division by four.
    const int code = sampledata::ReadMovieFrameCode(static_cast<const uint32_t*>(texture->GetBits()), 160, 120,
                                                    texture->GetPitch() / 4);
    texture->Unlock();
    EXPECT_EQ(code, 24) << "the last picture, upright";

    // A sample shorter than the picture is dropped, not read past its end.
    ShortSample small(100);
    // Dropping the sample still answers S_OK and is visible just in the counter. The count of
    // exactly 1 also shows that no sample of the real movie was dropped.
    EXPECT_EQ(renderer->DoRenderSample(&small), S_OK);
    EXPECT_EQ(renderer->GetRejectedSamples(), 1);
    player.Close();
    EXPECT_EQ(player.GetTexture(), nullptr) << "the texture goes with the renderer";
  }
  platform::testing::SetMovieFreeRun(false);
}

}  // namespace
