// The filter graph over FFmpeg, played from generated movies: opening and refusing files,
// transport and position, the video window's presented pictures, a renderer of our own, the
// sound in the device's mixer, and damaged files that must end, never hang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dshow/FfmpegLibrary.h"
#include "platform/dshow/dshow.h"
#include "platform/dsound/DirectSound.h"
#include "platform/dsound/tests/WaitFor.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleMovie.h"

namespace {

// Movies are made once per process: encoding is the slow part.
const std::string& Movie(bool audio, bool video = true) {
  // Each static is initialised by a lambda that runs at the first call and then keeps its bytes.
  // The first call with any arguments makes all three movies, since the choice between them comes
  // only afterwards.
  static const std::string both = [] {
    sampledata::MovieOptions o;
    o.width = 200;
    o.height = 150;
    o.seconds = 2.0;
    return sampledata::MakeMovie(o);
  }();
  static const std::string silent = [] {
    sampledata::MovieOptions o;
    o.width = 200;
    o.height = 150;
    o.seconds = 2.0;
    o.audio = false;
    return sampledata::MakeMovie(o);
  }();
  static const std::string soundOnly = [] {
    sampledata::MovieOptions o;
    o.seconds = 1.0;
    o.video = false;
    return sampledata::MakeMovie(o);
  }();
  // The video flag is looked at first, so Movie(true, false) and Movie(false, false) both give the
  // sound-only movie.
  return !video ? soundOnly : audio ? both : silent;
}

// Answers a reference the caller must release, or null when the object does not have the
// interface. T must be the interface that iid names: the pointer comes back as void*, so the
// compiler cannot check the pair.
template <class T>
T* Query(IUnknown* unknown, const IID& iid) {
  void* out = nullptr;
  return SUCCEEDED(unknown->QueryInterface(iid, &out)) ? static_cast<T*>(out) : nullptr;
}

// Gives each test the three movies as files, a visible owner window and captured frames, and puts
// the process-wide test switches back afterwards. Tests release their own graphs; only the window
// and sound_ are left to the fixture.
class FilterGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so no test goes on to play an empty file and fail
    // for a less obvious reason. TearDown still runs.
    ASSERT_FALSE(Movie(true).empty()) << "the encoders are there";
    // This movie carries an extension that does not name a movie format, so opening it depends on
    // the container being found from the content.
    testsupport::WriteFileBytes(dir_.File("mov.pak"), Movie(true));
    testsupport::WriteFileBytes(dir_.File("silent.mpg"), Movie(false));
    testsupport::WriteFileBytes(dir_.File("sound.mpg"), Movie(true, false));
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    CoInitialize(nullptr);
    platform::testing::CaptureFrames(true);
  }
  void TearDown() override {
    // These switches belong to the process, not to a graph. Left on, free run or a standing clock
    // would carry over into the next test.
    platform::testing::SetMovieFreeRun(false);
    platform::testing::CaptureFrames(false);
    platform::testing::SetManualAudioClock(false);
    platform::testing::SetManualMovieClock(false);
    // Null except in the test that creates a device. It is released while the window it was given
    // to still exists.
    if (sound_ != nullptr) sound_->Release();
    CoUninitialize();
    DestroyWindow(window_);
    // The count covers the whole process, so a reference leaked by one test fails this check for
    // that test and for the later ones in the same run too.
    EXPECT_EQ(platform::testing::LiveFilterGraphs(), 0) << "every graph was released";
  }

  // The graph comes with one reference, which the caller releases. The check is not fatal, so a
  // failed creation is reported and null is returned.
  IGraphBuilder* NewGraph() {
    IGraphBuilder* graph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    return graph;
  }

  // The window's pictures reach the screen at its pumps: pumps until the condition holds (or a
  // generous deadline passes) and answers whether it held.
  template <class Condition>
  bool PumpUntil(Condition condition) {
    // Every pass empties the message queue before it looks at the condition, so several pictures
    // may be presented between two looks. A test that must see each picture uses PumpOnce instead.
    return testwait::WaitFor([&] {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      return condition();
    });
  }

  // One pass of the pump: at most one picture presented.
  void PumpOnce() {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  // The frame number coded in the last presented picture (-1 when none since the serial).
  int PresentedCode(uint64_t after = 0) {
    // The serial tells a new picture from one left by an earlier graph: with after = 7, a last
    // frame of serial 7 still answers -1 and serial 8 is read. Callers take the serial before Run
    // for this.
    platform::PresentedFrame frame = platform::GetLastPresentedFrame();
    if (frame.pixels.empty() || frame.serial <= after) return -1;
    return sampledata::ReadMovieFrameCode(frame.pixels.data(), frame.width, frame.height, frame.width);
  }

  // A graph showing the file in the window, as the movie window player sets it up.
  IGraphBuilder* OpenInWindow(const char16_t* file) {
    // RenderFile comes first because the graph only answers for IVideoWindow once a movie with a
    // picture has been rendered. The graph is returned stopped, with one reference for the caller,
    // and is returned even when an expectation here failed.
    IGraphBuilder* graph = NewGraph();
    EXPECT_EQ(graph->RenderFile(file, nullptr), S_OK);
    IVideoWindow* video = Query<IVideoWindow>(graph, IID_IVideoWindow);
    EXPECT_NE(video, nullptr);
    if (video != nullptr) {
      video->put_Owner(reinterpret_cast<OAHWND>(window_));
      video->put_WindowStyle(static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS));
      video->SetWindowPosition(0, 0, 800, 600);
      // Only the query's reference is given back; the owner and the position set here are expected
      // to last as long as the graph.
      video->Release();
    }
    return graph;
  }

  testsupport::TempDir dir_;
  HWND window_ = nullptr;
  // A reference owned by the fixture and released in TearDown, so a test that ends early on a
  // failed ASSERT does not leak the device.
  IDirectSound* sound_ = nullptr;
};

TEST_F(FilterGraphTest, FilesThatCannotBePlayedAreRefusedWithoutAVideoWindow) {
  testsupport::WriteFileBytes(dir_.File("text.pak"), std::string(4000, 'x'));
  testsupport::WriteFileBytes(dir_.File("empty.pak"), "");
  // An empty file and plain text exist but hold no container, which gives a different code from a
  // missing file. The directory \".\" exists too, yet is answered as not found.
  const struct {
    const char16_t* file;
    HRESULT expected;
  } cases[] = {{u"missing.pak", VFW_E_NOT_FOUND},
               {u"empty.pak", VFW_E_UNKNOWN_FILE_TYPE},
               {u"text.pak", VFW_E_UNKNOWN_FILE_TYPE},
               {u".", VFW_E_NOT_FOUND}};
  for (const auto& c : cases) {
    IGraphBuilder* graph = NewGraph();
    EXPECT_EQ(graph->RenderFile(c.file, nullptr), c.expected);
    // A refused file must leave neither interface behind, because their absence is how a caller
    // can tell that there is no picture or sound to set up.
    EXPECT_EQ(Query<IVideoWindow>(graph, IID_IVideoWindow), nullptr);
    EXPECT_EQ(Query<IBasicAudio>(graph, IID_IBasicAudio), nullptr);
    graph->Release();
  }
}

// FFmpeg is opened at the first movie; where it cannot be, every movie is passed over as a
// missing file would be, with one line said, and the process goes on.
TEST_F(FilterGraphTest, WithoutTheMovieLibrariesAMovieIsSkippedAsAMissingFileWithOneLine) {
  using platform::dshow::FfmpegLibrary;
  // The names are put back by a destructor, so they are restored on every way out of the block,
  // and before the last part of the test opens the movie again.
  struct Restore {
    ~Restore() { platform::dshow::testing::SetFfmpegLibraryNames(FfmpegLibrary::BuildNames()); }
  };
  {
    Restore restore;
    FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
    // Only this one name is changed. A single library that cannot be opened must be enough to make
    // the whole load fail.
    names[FfmpegLibrary::kAvCodec] = "libvelmora-no-such-library.so.0";
    platform::dshow::testing::SetFfmpegLibraryNames(names);
    ::testing::internal::CaptureStderr();
    // The second attempt is there for the message: it must fail in the same way without adding
    // another line to what was captured.
    for (int attempt = 0; attempt < 2; ++attempt) {
      IGraphBuilder* graph = NewGraph();
      EXPECT_EQ(graph->RenderFile(u"mov.pak", nullptr), VFW_E_NOT_FOUND);
      EXPECT_EQ(Query<IVideoWindow>(graph, IID_IVideoWindow), nullptr);
      graph->Release();
    }
    // The whole of the captured text is compared, so a repeated or additional line fails. The part
    // after the library's name is the dynamic loader's own wording, which ties this check to the C
    // library in use.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "velmora: the movie libraries cannot be loaded (libvelmora-no-such-library.so.0: cannot open shared "
              "object file: No such file or directory); movies are skipped\n");
  }
  // With the libraries back, the same file plays.
  IGraphBuilder* graph = OpenInWindow(u"mov.pak");
  // Nothing is run here: the proof that the load recovered is the S_OK and the video window
  // expected inside OpenInWindow.
  graph->Release();
}

TEST_F(FilterGraphTest, TheFileIsFoundByItsWindowsPathWhateverTheLetterCase) {
  IGraphBuilder* graph = NewGraph();
  // The file was written as mov.pak, so this needs both the backslash taken as a separator and the
  // letter case ignored.
  EXPECT_EQ(graph->RenderFile(u".\\MOV.PAK", nullptr), S_OK);
  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  // The position starts at -1 so that the 0.0 expected below must have been written by the call.
  REFTIME duration = 0, stop = 0, now = -1;
  EXPECT_EQ(position->get_Duration(&duration), S_OK);
  // The length of an encoded movie need not be exactly what was asked for; 0.1 s allows two and a
  // half pictures at 25 a second. The stop time is compared exactly, because it must be the very
  // same value.
  EXPECT_NEAR(duration, 2.0, 0.1);
  position->get_StopTime(&stop);
  EXPECT_EQ(stop, duration) << "playback stops at the end by default";
  position->get_CurrentPosition(&now);
  EXPECT_EQ(now, 0.0);
  position->Release();
  graph->Release();
}

TEST_F(FilterGraphTest, ASoundlessMovieHasNoAudioAndASoundOnlyOneNoVideoWindow) {
  IGraphBuilder* silent = NewGraph();
  EXPECT_EQ(silent->RenderFile(u"silent.mpg", nullptr), S_OK);
  EXPECT_EQ(Query<IBasicAudio>(silent, IID_IBasicAudio), nullptr);
  IVideoWindow* video = Query<IVideoWindow>(silent, IID_IVideoWindow);
  EXPECT_NE(video, nullptr);
  if (video) video->Release();
  silent->Release();

  IGraphBuilder* sound = NewGraph();
  EXPECT_EQ(sound->RenderFile(u"sound.mpg", nullptr), S_OK);
  EXPECT_EQ(Query<IVideoWindow>(sound, IID_IVideoWindow), nullptr);
  IBasicAudio* audio = Query<IBasicAudio>(sound, IID_IBasicAudio);
  ASSERT_NE(audio, nullptr);
  // The order of the rows matters. The second is the last one accepted, and the two after it lie
  // just outside the ranges, so reading back -10000 and 10000 shows that a refused value leaves
  // the old one in place.
  const struct {
    LONG volume, balance;
    HRESULT volumeResult, balanceResult;
  } ranges[] = {{0, 0, S_OK, S_OK}, {-10000, 10000, S_OK, S_OK}, {1, 10001, E_INVALIDARG, E_INVALIDARG},
                {-10001, -10001, E_INVALIDARG, E_INVALIDARG}};
  for (const auto& r : ranges) {
    EXPECT_EQ(audio->put_Volume(r.volume), r.volumeResult) << r.volume;
    EXPECT_EQ(audio->put_Balance(r.balance), r.balanceResult) << r.balance;
  }
  LONG volume = 1, balance = 1;
  audio->get_Volume(&volume);
  audio->get_Balance(&balance);
  EXPECT_EQ(volume, -10000);
  EXPECT_EQ(balance, 10000);
  audio->Release();
  sound->Release();
}

// On the test's clock (the mixer's manual clock keeps the sound from driving the picture).
TEST_F(FilterGraphTest, RunningPresentsThePicturesOfTheClockInTheOwnerWindowAndPauseHoldsIt) {
  platform::testing::SetManualAudioClock(true);
  // With this clock manual as well, the movie's time moves only by AdvanceMovieClock, so the
  // positions below can be compared exactly however slow the machine is.
  platform::testing::SetManualMovieClock(true);
  IGraphBuilder* graph = OpenInWindow(u"mov.pak");
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  OAFilterState state = -1;
  control->GetState(1, &state);
  EXPECT_EQ(state, State_Stopped);
  // Taken before Run, so a picture presented by an earlier test cannot be mistaken for one of this
  // movie.
  const uint64_t before = platform::GetLastPresentedFrame().serial;
  control->Run();
  control->GetState(1, &state);
  EXPECT_EQ(state, State_Running);
  // 25 pictures a second: at 0.5 s the latest one due is the 12th (0.48 s).
  platform::testing::AdvanceMovieClock(500);
  EXPECT_TRUE(PumpUntil([&] { return PresentedCode(before) == 12; })) << PresentedCode(before);
  control->Pause();
  REFTIME paused = 0;
  position->get_CurrentPosition(&paused);
  EXPECT_EQ(paused, 0.5);
  // These 300 ms must be lost. Had they counted, the 200 ms after the second Run would lead to 1.0
  // s and picture 25 instead of 0.7 s and picture 17.
  platform::testing::AdvanceMovieClock(300);
  REFTIME still = 0;
  position->get_CurrentPosition(&still);
  EXPECT_EQ(still, paused) << "a paused clock stands";
  control->GetState(1, &state);
  EXPECT_EQ(state, State_Paused);
  // Running again, it goes on from there.
  control->Run();
  platform::testing::AdvanceMovieClock(200);
  // 0.7 s at 0.04 s a picture is 17.5, so the latest picture due is the 17th, of 0.68 s.
  EXPECT_TRUE(PumpUntil([&] { return PresentedCode(before) == 17; })) << PresentedCode(before);
  position->get_CurrentPosition(&still);
  // The position is now a sum of two stretches of running, 0.5 and 0.2, so it is compared with
  // room for rounding, unlike the single 0.5 above.
  EXPECT_DOUBLE_EQ(still, 0.7);
  control->Release();
  position->Release();
  graph->Release();
}

TEST_F(FilterGraphTest, TheStopTimeEndsPlaybackThereAndTheGraphStillReportsRunning) {
  IGraphBuilder* graph = OpenInWindow(u"mov.pak");
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  IMediaEvent* events = Query<IMediaEvent>(graph, IID_IMediaEvent);
  position->put_StopTime(0.4);
  control->Run();
  LONG code = 0;
  // A wait of 0 ms only asks. The window's pictures are presented by this thread's pump, so
  // blocking here would keep them from being shown.
  EXPECT_TRUE(PumpUntil([&] { return events->WaitForCompletion(0, &code) == S_OK; }));
  EXPECT_EQ(code, EC_COMPLETE);
  REFTIME now = 0;
  position->get_CurrentPosition(&now);
  // The position is held at the stop time itself, not at wherever the clock had got to when the
  // end was noticed.
  EXPECT_EQ(now, 0.4);
  OAFilterState state = -1;
  control->GetState(1, &state);
  // Completion does not change the state; a caller that wants the graph stopped has to call Stop.
  EXPECT_EQ(state, State_Running);
  LONG event = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // WaitForCompletion above did not use up the event: it is still there for GetEvent, once.
  EXPECT_EQ(events->GetEvent(&event, &p1, &p2, 0), S_OK);
  EXPECT_EQ(event, EC_COMPLETE);
  EXPECT_EQ(events->GetEvent(&event, &p1, &p2, 0), E_ABORT) << "the completion is told once";
  events->Release();
  control->Release();
  position->Release();
  graph->Release();
}

// The streaming thread may be in the middle of decoding when the graph goes: the caller (the
// frame's thread) does not wait for it. The sound is out of the mixer and no picture reaches the
// window from then on; the thread and the decoders go on the retiring thread.
TEST_F(FilterGraphTest, ReleasingAGraphLeavesTheWaitForItsStreamingThreadToAnotherThread) {
  IGraphBuilder* graph = OpenInWindow(u"mov.pak");
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  control->Run();
  // A picture on the screen shows that the streaming thread is up and decoding, which is the case
  // this test is about.
  ASSERT_TRUE(PumpUntil([&] { return PresentedCode() >= 0; }));
  // The interfaces share the graph's lifetime, so this reference has to go first for the Release
  // below to be the last one.
  control->Release();
  // The hold must be set before the graph is released. Otherwise the retiring thread might free
  // the playback before it is counted, and the check would depend on timing.
  platform::testing::HoldMovieRetiring(true);
  const int live = platform::testing::LiveMoviePlaybacks();
  graph->Release();
  EXPECT_EQ(platform::testing::LiveFilterGraphs(), 0);
  EXPECT_EQ(platform::testing::LiveMoviePlaybacks(), live) << "freed by the caller";
  // Read after Release has returned: from here on, messages still in the queue may be pumped but
  // must not bring another picture to the window.
  const uint64_t after = platform::GetLastPresentedFrame().serial;
  for (int i = 0; i < 20; ++i) PumpOnce();
  EXPECT_EQ(platform::GetLastPresentedFrame().serial, after) << "a picture reached the window";
  // This also lifts the hold, so the wait can end; afterwards exactly the one retired playback is
  // gone from the count.
  platform::testing::FinishMovieRetiring();
  EXPECT_EQ(platform::testing::LiveMoviePlaybacks(), live - 1);
}

TEST_F(FilterGraphTest, RatesAboveZeroOnly) {
  IGraphBuilder* graph = OpenInWindow(u"mov.pak");
  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  // Zero is refused along with negative rates. The rate read back at the end is the one accepted
  // value.
  EXPECT_EQ(position->put_Rate(0.0), E_INVALIDARG);
  EXPECT_EQ(position->put_Rate(-1.0), E_INVALIDARG);
  EXPECT_EQ(position->put_Rate(2.0), S_OK);
  double rate = 0;
  position->get_Rate(&rate);
  EXPECT_EQ(rate, 2.0);
  position->Release();
  graph->Release();
}

TEST_F(FilterGraphTest, InFreeRunEveryPictureIsPresentedAndTheEndIsTheDuration) {
  platform::testing::SetMovieFreeRun(true);
  IGraphBuilder* graph = OpenInWindow(u"silent.mpg");
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaEvent* events = Query<IMediaEvent>(graph, IID_IMediaEvent);
  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  const uint64_t serial = platform::GetLastPresentedFrame().serial;
  control->Run();
  LONG code = 0;
  std::vector<int> codes;
  // The serial of the last picture looked at. A pass that leaves it unchanged presented nothing,
  // and its picture must not be recorded a second time.
  uint64_t seen = serial;
  // Looked at without a pause between passes, so no picture goes by unseen, but yielding, so
  // the decoder's thread runs on a crowded machine; the deadline (long: a decoder under the
  // thread checker on a busy machine makes a picture or two a second) is only there so that a
  // movie that never ends fails the test instead of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (events->WaitForCompletion(0, &code) != S_OK && std::chrono::steady_clock::now() < until) {
    // One message at a time, then the serial is looked at. Emptying the queue, as PumpUntil does,
    // could present two pictures in a pass and lose the first one's code.
    PumpOnce();
    std::this_thread::yield();
    if (platform::GetLastPresentedFrame().serial == seen) continue;
    seen = platform::GetLastPresentedFrame().serial;
    codes.push_back(PresentedCode(serial));
  }
  EXPECT_EQ(code, EC_COMPLETE);
  platform::testing::MovieStats stats = platform::testing::GetMovieStats(graph);
  // 2.0 s at 25 pictures a second makes 50.
  EXPECT_EQ(stats.framesDelivered, 50);
  EXPECT_EQ(stats.framesPresented, 50);
  // Fatal, because the loop below indexes all 50 entries.
  ASSERT_EQ(codes.size(), 50u) << "each picture presented once";
  for (int i = 0; i < 50; ++i) EXPECT_EQ(codes[static_cast<size_t>(i)], i) << "in order";
  REFTIME now = 0, duration = 0;
  position->get_CurrentPosition(&now);
  position->get_Duration(&duration);
  EXPECT_EQ(now, duration);
  events->Release();
  position->Release();
  control->Release();
  graph->Release();
}

TEST_F(FilterGraphTest, SeekingStartsAtThePictureOfThatTime) {
  platform::testing::SetMovieFreeRun(true);
  IGraphBuilder* graph = OpenInWindow(u"silent.mpg");
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  // The seek is made while the graph is stopped, so the first picture presented after Run must
  // already belong to the new position.
  position->put_CurrentPosition(1.0);
  const uint64_t serial = platform::GetLastPresentedFrame().serial;
  control->Run();
  int code = -1;
  // The code is kept from within the condition, since looking again afterwards could find a later
  // picture.
  EXPECT_TRUE(PumpUntil([&] { return (code = PresentedCode(serial)) >= 0; }));
  // Picture 25 is the one of 1.0 s; one picture to either side is allowed.
  EXPECT_GE(code, 24);
  EXPECT_LE(code, 26);
  control->Release();
  position->Release();
  graph->Release();
}

// A renderer of a test's own: what the texture player builds on.
class TestRenderer final : public CBaseVideoRenderer {
 public:
  // Without an outer object the renderer counts its own references and starts with one. The accept
  // argument is the answer given to the one type it can take, so a test can choose a renderer that
  // refuses everything.
  TestRenderer(HRESULT accept, HRESULT* result) : CBaseVideoRenderer(GUID_NULL, nullptr, nullptr, result), m_Accept(accept) {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    // The format type is checked first because SetMediaType reads the format block as a
    // VIDEOINFOHEADER, which holds only for this kind.
    if (*type->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
    return *type->Type() == MEDIATYPE_Video && *type->Subtype() == MEDIASUBTYPE_RGB24 ? m_Accept : E_FAIL;
  }
  // The size kept here is what DoRenderSample uses to find its way through the bytes, so it must
  // be set before the first picture.
  HRESULT SetMediaType(const CMediaType* type) override {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
    width = info->bmiHeader.biWidth;
    height = info->bmiHeader.biHeight;
    return S_OK;
  }
  // Called on the graph's streaming thread and without a lock, so the test reads the vectors only
  // after the playback has completed and been stopped.
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* bytes = nullptr;
    sample->GetPointer(&bytes);
    lengths.push_back(sample->GetActualDataLength());
    // Bottom-up B, G, R rows: turned into top-down pixels to read the frame code.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The top row of the picture is the last one in the buffer. At 200 by 150 the stride is
        // 600, so y = 0 reads from byte 149 * 600 = 89400. A width of 201 would need 603 bytes,
        // padded to 604.
        const BYTE* p = bytes + static_cast<size_t>(height - 1 - y) * stride + x * 3;
        // Blue comes first in memory and ends up in the low byte, which gives 0x00RRGGBB.
        pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
      }
    codes.push_back(sampledata::ReadMovieFrameCode(pixels.data(), width, height, width));
    return S_OK;
  }
  int width = 0, height = 0;
  std::vector<LONG> lengths;
  std::vector<int> codes;

 private:
  HRESULT m_Accept;
};

TEST_F(FilterGraphTest, ARendererInTheGraphGetsEveryPictureAsBottomUpRgb24) {
  platform::testing::SetMovieFreeRun(true);
  IGraphBuilder* graph = NewGraph();
  HRESULT hr = E_FAIL;
  auto* renderer = new TestRenderer(S_OK, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(graph->AddFilter(renderer, u"TEXTURERENDERER"), S_OK);
  // The name alone decides: it is already taken, and the refusal must not disturb the filter added
  // before.
  EXPECT_EQ(graph->AddFilter(renderer, u"TEXTURERENDERER"), VFW_E_DUPLICATE_NAME);
  IBaseFilter* source = nullptr;
  // AddSourceFilter only opens the file. Nothing is connected until Render is given the output
  // pin, so the renderer has to be in the graph by then.
  ASSERT_EQ(graph->AddSourceFilter(u"silent.mpg", u"SOURCE", &source), S_OK);
  IPin* in = nullptr;
  IPin* out = nullptr;
  EXPECT_EQ(renderer->FindPin(u"In", &in), S_OK);
  EXPECT_EQ(source->FindPin(u"Output", &out), S_OK);
  IPin* none = nullptr;
  EXPECT_EQ(source->FindPin(u"In", &none), VFW_E_NOT_FOUND);
  EXPECT_EQ(graph->Render(out), S_OK);
  IPin* connected = nullptr;
  EXPECT_EQ(in->ConnectedTo(&connected), S_OK);
  // ConnectedTo hands out a reference of its own, which is released apart from the one FindPin
  // gave for the same pin.
  EXPECT_EQ(connected, out);
  if (connected) connected->Release();
  // Already known before Run, because the type is settled while Render makes the connection.
  EXPECT_EQ(renderer->width, 200);
  EXPECT_EQ(renderer->height, 150) << "positive: bottom-up rows";
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaEvent* events = Query<IMediaEvent>(graph, IID_IMediaEvent);
  control->Run();
  LONG code = 0;
  // This wait may block, without a pump: the pictures go to the renderer on the streaming thread
  // and need nothing from this one.
  EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
  control->Stop();
  ASSERT_EQ(renderer->codes.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(renderer->codes[static_cast<size_t>(i)], i);
  // 200 pixels of 3 bytes make a row of 600, already a multiple of 4, so each picture is 90000
  // bytes without padding.
  for (LONG length : renderer->lengths) EXPECT_EQ(length, 600 * 150);
  events->Release();
  control->Release();
  in->Release();
  out->Release();
  source->Release();
  renderer->Release();
  graph->Release();
}

TEST_F(FilterGraphTest, WithoutARendererThatTakesThePictureASoundlessMovieCannotBeRendered) {
  IGraphBuilder* graph = NewGraph();
  HRESULT hr = E_FAIL;
  // It is offered the picture like the other renderer but answers E_FAIL to every type.
  auto* refusing = new TestRenderer(E_FAIL, &hr);
  graph->AddFilter(refusing, u"TEXTURERENDERER");
  IBaseFilter* source = nullptr;
  ASSERT_EQ(graph->AddSourceFilter(u"silent.mpg", u"SOURCE", &source), S_OK);
  IPin* out = nullptr;
  source->FindPin(u"Output", &out);
  // The movie has no sound either, so with the picture refused nothing is left to render and the
  // whole call fails.
  EXPECT_EQ(graph->Render(out), VFW_E_CANNOT_RENDER);
  EXPECT_FALSE(refusing->IsConnected());
  out->Release();
  source->Release();
  refusing->Release();
  graph->Release();
}

// The mixer's output while the sound plays: a 440 Hz tone crosses zero about 880 times a second.
TEST_F(FilterGraphTest, TheSoundGoesThroughTheWindowsDeviceAtTheVolumeAndBalanceSet) {
  ASSERT_EQ(DirectSoundCreate8(nullptr, &sound_, nullptr), DS_OK);
  ASSERT_EQ(sound_->SetCooperativeLevel(window_, DSSCL_PRIORITY), DS_OK);
  platform::testing::SetManualAudioClock(true);
  // The movie's clock stands too, so no sound is passed over while the test listens.
  platform::testing::SetManualMovieClock(true);
  int rate = 0;
  IGraphBuilder* graph = NewGraph();
  ASSERT_EQ(graph->RenderFile(u"sound.mpg", nullptr), S_OK);
  platform::testing::GetAudioDeviceFormat(&rate, nullptr, nullptr);
  // The rate sizes the buffers and scales the limits below; at zero the checks would mean nothing.
  ASSERT_GT(rate, 0);
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IBasicAudio* audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
  control->Run();
  // Mixes the next quarter of a second and measures it: the summed loudness of each side and how
  // often the left side changes sign.
  auto listen = [&](double* left, double* right, int* crossings) {
    // A quarter of a second and more decoded before it is mixed.
    EXPECT_TRUE(testwait::WaitFor(
        [&] { return platform::testing::GetMovieStats(graph).audioQueuedMs >= 260.0; }));
    // Two 16-bit samples for each frame, left then right: at a rate of 48000 that is 12000 frames
    // and 24000 samples. The 250 ms taken stay below the 260 ms waited for, so the sound does not
    // run out midway.
    std::vector<int16_t> out(static_cast<size_t>(rate) / 4 * 2);
    platform::testing::StepAudio(sound_, static_cast<DWORD>(rate / 4), out.data());
    *left = *right = 0;
    *crossings = 0;
    // Each left sample is compared with the next one, two places on, so the loop stops a frame
    // early and the last frame is not counted.
    for (size_t i = 0; i + 2 < out.size(); i += 2) {
      *left += std::abs(out[i]);
      *right += std::abs(out[i + 1]);
      if ((out[i] < 0) != (out[i + 2] < 0)) ++*crossings;
    }
  };
  double left = 0, right = 0;
  int crossings = 0;
  listen(&left, &right, &crossings);
  // The sum runs over rate / 4 frames, so this asks for an average sample size above 1000.
  EXPECT_GT(left, 1000.0 * rate / 4);
  // A quarter of 880 crossings is 220. The margin covers where in the wave the listening starts
  // and ends.
  EXPECT_NEAR(crossings, 220, 20) << "the movie's tone";
  // Sound decoded before this call may still be queued, so the exact zero on the right needs the
  // balance to be applied while mixing, not while decoding.
  audio->put_Balance(-10000);
  listen(&left, &right, &crossings);
  EXPECT_GT(left, 1000.0 * rate / 4);
  EXPECT_EQ(right, 0.0) << "all to the left";
  audio->put_Volume(-10000);
  listen(&left, &right, &crossings);
  // The balance is still fully to the left, so the left side is the only one the volume has left
  // to silence.
  EXPECT_EQ(left, 0.0);
  audio->Release();
  control->Release();
  graph->Release();
}

// Damaged copies of the movie: cut short at random points, or with bytes changed. Each either
// fails to open or plays to its end; none crashes or hangs.
TEST_F(FilterGraphTest, DamagedMoviesEndAndNeverHang) {
  platform::testing::SetMovieFreeRun(true);
  const std::string& good = Movie(true);
  // A fixed seed makes the same choices on every run, so a failure can be repeated by its file
  // number.
  std::mt19937 random(37);
  std::vector<std::string> damaged;
  // The length kept runs from 0 to one byte less than the whole, so every copy is really cut and
  // may even be empty.
  for (int i = 0; i < 3; ++i) damaged.push_back(good.substr(0, random() % good.size()));
  for (int i = 0; i < 4; ++i) {
    std::string bytes = good;
    // Three copies get light damage, 40 changes each, and the last one 2000.
    const int flips = i == 3 ? 2000 : 40;
    // The value mixed in is 1 to 255 and never 0, so each step does change a byte, though the same
    // byte may be picked more than once.
    for (int k = 0; k < flips; ++k) bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
    damaged.push_back(bytes);
  }
  damaged.push_back(good.substr(0, 2048));
  int opened = 0;
  for (size_t i = 0; i < damaged.size(); ++i) {
    // The same name is written over for each copy, after the graph that played the one before has
    // been released.
    testsupport::WriteFileBytes(dir_.File("bad.pak"), damaged[i]);
    IGraphBuilder* graph = NewGraph();
    // A refusal is a good outcome with whatever code; only a file that opens has to prove that it
    // ends.
    if (graph->RenderFile(u"bad.pak", nullptr) == S_OK) {
      ++opened;
      IVideoWindow* video = Query<IVideoWindow>(graph, IID_IVideoWindow);
      // The damage may have left a movie without a usable picture, which then has no window but
      // must still play to its end.
      if (video != nullptr) {
        video->put_Owner(reinterpret_cast<OAHWND>(window_));
        video->SetWindowPosition(0, 0, 800, 600);
        video->Release();
      }
      IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
      IMediaEvent* events = Query<IMediaEvent>(graph, IID_IMediaEvent);
      control->Run();
      LONG code = 0;
      // The pump is needed for the end to come at all: in free run the next picture is handed over
      // only once the last one was presented, and that happens here.
      const bool done = PumpUntil([&] { return events->WaitForCompletion(0, &code) == S_OK; });
      EXPECT_TRUE(done) << "damaged file " << i << " played to its end";
      events->Release();
      control->Release();
    }
    graph->Release();
  }
  // Without this the test would pass even if every damaged copy were refused and none had been
  // played.
  EXPECT_GT(opened, 0) << "some damage still plays";
}

}  // namespace
