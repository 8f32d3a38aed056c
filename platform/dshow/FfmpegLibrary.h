// FFmpeg, opened when first needed instead of linked: its libraries pull in a hundred and more
// others, which the dynamic loader would otherwise map before the first frame of every run. A
// caller that knows a movie is coming starts the load early on a thread of its own. The
// headers give the types only; the movie layer calls through the table of entry points resolved
// here. Internal to platform/dshow.
#pragma once

#include <array>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every entry point the movie layer calls, with the library that exports it.
#define VELMORA_FFMPEG_ENTRY_POINTS(X)          \
  X(kAvUtil, av_log_set_level)                  \
  X(kAvUtil, av_malloc)                         \
  X(kAvUtil, av_free)                           \
  X(kAvUtil, av_freep)                          \
  X(kAvUtil, av_frame_alloc)                    \
  X(kAvUtil, av_frame_free)                     \
  X(kAvUtil, av_frame_unref)                    \
  X(kAvUtil, av_frame_clone)                    \
  X(kAvUtil, av_channel_layout_compare)         \
  X(kAvUtil, av_channel_layout_copy)            \
  X(kAvUtil, av_channel_layout_uninit)          \
  X(kAvUtil, av_rescale_rnd)                    \
  X(kAvCodec, avcodec_alloc_context3)           \
  X(kAvCodec, avcodec_parameters_to_context)    \
  X(kAvCodec, avcodec_open2)                    \
  X(kAvCodec, avcodec_free_context)             \
  X(kAvCodec, avcodec_send_packet)              \
  X(kAvCodec, avcodec_receive_frame)            \
  X(kAvCodec, avcodec_flush_buffers)            \
  X(kAvCodec, av_packet_alloc)                  \
  X(kAvCodec, av_packet_free)                   \
  X(kAvCodec, av_packet_unref)                  \
  X(kAvFormat, avio_alloc_context)              \
  X(kAvFormat, avio_context_free)               \
  X(kAvFormat, avio_seek)                       \
  X(kAvFormat, avformat_alloc_context)          \
  X(kAvFormat, avformat_open_input)             \
  X(kAvFormat, avformat_find_stream_info)       \
  X(kAvFormat, avformat_close_input)            \
  X(kAvFormat, avformat_seek_file)              \
  X(kAvFormat, avformat_flush)                  \
  X(kAvFormat, av_find_best_stream)             \
  X(kAvFormat, av_guess_frame_rate)             \
  X(kAvFormat, av_read_frame)                   \
  X(kSwResample, swr_alloc_set_opts2)           \
  X(kSwResample, swr_init)                      \
  X(kSwResample, swr_free)                      \
  X(kSwResample, swr_get_delay)                 \
  X(kSwResample, swr_convert)                   \
  X(kSwScale, sws_getCachedContext)             \
  X(kSwScale, sws_scale)                        \
  X(kSwScale, sws_freeContext)

namespace platform::dshow {

class FfmpegLibrary {
 public:
  // In the order they are opened: each after those it depends on.
  enum Library { kAvUtil, kAvCodec, kAvFormat, kSwResample, kSwScale, kLibraryCount };
  using Names = std::array<std::string, kLibraryCount>;

  // The libraries this build was linked against, by soname, so the major version whose
  // structures the headers describe is the one opened.
  static Names BuildNames();

  // The process's table, opened at the first call and kept to the end. Null when a library or
  // an entry point is missing: said once on stderr, and movies are then skipped.
  // Waits for a load that Preload started, if it has not finished.
  static const FfmpegLibrary* Get();
  // Starts Get on a thread of its own (once; later calls do nothing) and returns at once, so
  // the first movie does not pay for mapping the libraries on the thread that opens it.
  static void Preload();
  // A table Get has answered, for the pictures its movies handed out; null before the first.
  static const FfmpegLibrary* Opened();

  // Opens the named libraries and resolves every entry point; null with the reason in *error.
  static std::unique_ptr<FfmpegLibrary> Open(const Names& names, std::string* error);

  ~FfmpegLibrary();
  FfmpegLibrary(const FfmpegLibrary&) = delete;
  FfmpegLibrary& operator=(const FfmpegLibrary&) = delete;

#define VELMORA_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  VELMORA_FFMPEG_ENTRY_POINTS(VELMORA_FFMPEG_POINTER)
#undef VELMORA_FFMPEG_POINTER

 private:
  FfmpegLibrary() = default;
  std::array<void*, kLibraryCount> m_Handles{};
};

namespace testing {
// Test seam: the names Get opens from now on (BuildNames() again restores them), and Preload
// may run once more. A table already opened stays alive for the pictures still holding its
// frames.
void SetFfmpegLibraryNames(const FfmpegLibrary::Names& names);
}  // namespace testing

}  // namespace platform::dshow
