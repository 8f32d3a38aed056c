// The sample movie decoded and presented at 800x600 through the DirectShow-shaped layer (filter
// graph, video window on a window of this thread, its pictures presented at this thread's
// message pumps as fast as they come), against FFmpeg decoding the same file alone, in the same
// run. A second benchmark plays the movie in real time with its sound and reports how far the
// pictures drifted from the sound's clock when they were presented.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <string>

#include "bench/BenchSupport.h"
#include "engine/sound/MovieTexture.h"
#include "platform/dshow/dshow.h"
#include "platform/dsound/DirectSound.h"
#include "platform/window/Window.h"
#include "tools/sample-data/lib/SampleMovie.h"

namespace {

struct Setup {
  Setup() {
    char pattern[] = "/tmp/velmora-movie-bench-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/mov.pak";
    const std::string bytes = sampledata::MakeMovie(sampledata::MovieOptions{});
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (chdir(folder.c_str()) != 0) std::abort();
    window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    CoInitialize(nullptr);
    // The window's sound device, as the game keeps one for the whole run.
    DirectSoundCreate8(nullptr, &sound, nullptr);
    sound->SetCooperativeLevel(window, DSSCL_PRIORITY);
  }
  ~Setup() {
    sound->Release();
    DestroyWindow(window);
    std::filesystem::remove_all(folder);
  }
  std::string folder, path;
  HWND window = nullptr;
  IDirectSound* sound = nullptr;
};

Setup& Get() {
  static Setup setup;
  return setup;
}

double ThreadCpuMs() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The whole file through the layer; answers the pictures presented.
int PlayThroughLayer(bool freeRun, platform::testing::MovieStats* statsOut = nullptr) {
  platform::testing::SetMovieFreeRun(freeRun);
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
  if (graph == nullptr || graph->RenderFile(u"mov.pak", nullptr) != S_OK) std::abort();
  IVideoWindow* video = nullptr;
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;
  graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
  video->put_Owner(reinterpret_cast<OAHWND>(Get().window));
  video->SetWindowPosition(0, 0, bench::kFrameWidth, bench::kFrameHeight);
  control->Run();
  LONG code = 0;
  // The window's thread does nothing but pump, as the game's loop while the movie plays.
  for (int pumps = 1; pumps % 64 != 0 || events->WaitForCompletion(0, &code) != S_OK; ++pumps) Pump();
  Pump();
  platform::testing::MovieStats stats = platform::testing::GetMovieStats(graph);
  if (statsOut != nullptr) *statsOut = stats;
  control->Stop();
  events->Release();
  control->Release();
  video->Release();
  graph->Release();
  platform::testing::SetMovieFreeRun(false);
  return stats.framesPresented;
}

// A renderer as the texture player's: every picture converted to 800x600 X8R8G8B8 on the
// streaming thread.
class CopyRenderer final : public CBaseVideoRenderer {
 public:
  explicit CopyRenderer(HRESULT* result) : CBaseVideoRenderer(GUID_NULL, nullptr, nullptr, result) {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    return *type->Subtype() == MEDIASUBTYPE_RGB24 && *type->FormatType() == FORMAT_VideoInfo ? S_OK : E_FAIL;
  }
  HRESULT SetMediaType(const CMediaType* type) override {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
    width = info->bmiHeader.biWidth;
    height = info->bmiHeader.biHeight;
    pixels.resize(static_cast<size_t>(width) * height);
    return S_OK;
  }
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* bytes = nullptr;
    sample->GetPointer(&bytes);
    ConvertRowsX8R8G8B8(pixels.data(), bytes, width * 4, MovieSourceStride(width), width, height);
    benchmark::DoNotOptimize(pixels.data());
    ++rendered;
    return S_OK;
  }
  int width = 0, height = 0, rendered = 0;
  std::vector<uint32_t> pixels;
};

// The whole file through a renderer of our own: one streaming thread decodes and converts.
int RenderThroughLayer() {
  platform::testing::SetMovieFreeRun(true);
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
  HRESULT hr = S_OK;
  auto* renderer = new CopyRenderer(&hr);
  graph->AddFilter(renderer, u"TEXTURERENDERER");
  IBaseFilter* source = nullptr;
  if (graph->AddSourceFilter(u"mov.pak", u"SOURCE", &source) != S_OK) std::abort();
  IPin* out = nullptr;
  source->FindPin(u"Output", &out);
  graph->Render(out);
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
  control->Run();
  LONG code = 0;
  events->WaitForCompletion(60000, &code);
  control->Stop();
  const int rendered = renderer->rendered;
  events->Release();
  control->Release();
  out->Release();
  source->Release();
  renderer->Release();
  graph->Release();
  platform::testing::SetMovieFreeRun(false);
  return rendered;
}

// FFmpeg alone: every packet of the file demuxed and decoded, nothing converted or shown.
int DecodeAlone() {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, Get().path.c_str(), nullptr, nullptr) < 0) std::abort();
  avformat_find_stream_info(format, nullptr);
  AVCodecContext* contexts[8] = {};
  for (unsigned i = 0; i < format->nb_streams && i < 8; ++i) {
    const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
    if (codec == nullptr) continue;
    contexts[i] = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(contexts[i], format->streams[i]->codecpar);
    contexts[i]->thread_count = 1;
    avcodec_open2(contexts[i], codec, nullptr);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int pictures = 0;
  auto drain = [&](AVCodecContext* c) {
    while (avcodec_receive_frame(c, frame) == 0) {
      if (c->codec_type == AVMEDIA_TYPE_VIDEO) ++pictures;
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    AVCodecContext* c = packet->stream_index < 8 ? contexts[packet->stream_index] : nullptr;
    if (c != nullptr && avcodec_send_packet(c, packet) >= 0) drain(c);
    av_packet_unref(packet);
  }
  for (AVCodecContext*& c : contexts) {
    if (c == nullptr) continue;
    avcodec_send_packet(c, nullptr);
    drain(c);
    avcodec_free_context(&c);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return pictures;
}

void BM_PresentAgainstFFmpegDecode(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  Get();
  int presented = 0, decoded = 0;
  double streamingCpu = 0, referenceCpu = 0;
  bench::Interleaved(
      state, "ffmpeg_decode",
      [&] {
        const double cpu = ThreadCpuMs();
        decoded = DecodeAlone();
        referenceCpu += ThreadCpuMs() - cpu;
      },
      [&] {
        platform::testing::MovieStats stats;
        presented = PlayThroughLayer(true, &stats);
        streamingCpu += stats.streamingCpuMs;
      });
  state.counters["pictures_presented"] = presented;
  state.counters["pictures_decoded"] = decoded;
  // The streaming thread's processor time against the reference's: the work, without the
  // hand-over between the two threads.
  state.counters["x_streaming_cpu"] = referenceCpu > 0 ? streamingCpu / referenceCpu : 0;
}
BENCHMARK(BM_PresentAgainstFFmpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_RendererAgainstFFmpegDecode(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  Get();
  int rendered = 0;
  bench::Interleaved(state, "ffmpeg_decode", [&] { DecodeAlone(); }, [&] { rendered = RenderThroughLayer(); });
  state.counters["pictures_rendered"] = rendered;
}
BENCHMARK(BM_RendererAgainstFFmpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

// Real time, with the sound mixed by the window's device: the drift between the sound's clock
// and each picture's time when it was presented.
void BM_RealTimeDrift(benchmark::State& state) {
  Get();
  platform::testing::MovieStats stats;
  for (auto _ : state) PlayThroughLayer(false, &stats);
  state.counters["max_drift_ms"] = stats.maxDriftMs;
  state.counters["mean_drift_ms"] = stats.meanDriftMs;
  state.counters["on_sound_clock"] = stats.framesOnAudioClock;
  state.counters["pictures_presented"] = stats.framesPresented;
}
BENCHMARK(BM_RealTimeDrift)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
