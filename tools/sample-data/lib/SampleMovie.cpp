/*
 * Builds a short test movie in memory and adds it to the sample set along with the staff roll's
 * pictures and music. Each picture is a colour function of x and y that carries its own frame
 * number as black and white blocks, which the reader function turns back into a number. MakeMovie
 * converts those pictures to YUV, makes a sine tone beside them, and sends both through their
 * encoders into one muxer whose output is a memory buffer. Writer and reader share the strip's
 * height rule and bit count, so these must change together. The staff roll part uses no encoder
 * state from the movie and can be added alone.
 */
#include "tools/sample-data/lib/SampleMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// The strip's block height in a picture of the given height.
int CodeHeight(int height) { return std::max(8, height / 12); }

// Returns a function, not pixels: the lambda captures its values by copy, so it stays valid after
// this call. The text layers wrap it, and FillYuv evaluates the result once per pixel.
Colour MovieFrame(const MovieOptions& o, int frame, int frames) {
  const int w = o.width, h = o.height;
  // Runs from 0 to w - 16, so the 16 pixel bar ends flush with the right edge: at width 800 with
  // 100 frames, frame 99 gives 784. A one-frame movie keeps 0 instead of dividing by zero.
  const int bar = frames > 1 ? frame * (w - 16) / (frames - 1) : 0;
  Colour plain = [=](int x, int y) -> uint32_t {
    const int code = CodeHeight(h);
    if (y < code) {
      // The leftmost block holds the highest bit. At width 800, x = 70 falls in block 840 / 800 =
      // 1 and so shows bit 10, while x = 799 falls in block 11 and shows bit 0. Frame numbers of
      // 4096 and up lose their high bits.
      const int bit = kMovieCodeBits - 1 - std::min(kMovieCodeBits - 1, x * kMovieCodeBits / w);
      return (frame >> bit) & 1 ? 0xFFFFFFu : 0x000000u;
    }
    // A bar that crosses the picture once over the movie, on a slowly turning gradient.
    if (y > h - code && x >= bar && x < bar + 16) return 0xFFFF40u;
    const int r = (x * 255 / w + frame * 3) & 255, g = (y * 255 / h) & 255, b = (frame * 5) & 255;
    // Halving and lifting keeps red and green within 32..159 and blue within 64..191, so the
    // gradient never reaches the strip's pure black or white.
    return static_cast<uint32_t>(r / 2 + 32) << 16 | static_cast<uint32_t>(g / 2 + 32) << 8 | static_cast<uint32_t>(b / 2 + 64);
  };
  // The words keep below the top two fifths, where a test looks for the gradient alone. Only the
  // game's own movie carries them: the small movies the player's tests make stay plain.
  if (h < 300) return plain;
  Colour titled = WithText(plain, w, "ヴェルモラ", w / 2, h / 2, std::max(kSmallestText, h / 10));
  return WithText(titled, w, "オープニング", w / 2, h / 2 + h / 5, std::max(kSmallestText, h / 20));
}

// Writes the three planes of a YUV 4:2:0 frame in limited range. Rows are stepped by linesize,
// which may be wider than the picture because of padding.
void FillYuv(AVFrame* f, const Colour& colour) {
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x) {
      const uint32_t c = colour(x, y);
      const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      // Black gives 16 and white gives (220 * 255 + 128) / 256 + 16 = 235, the ends of the limited
      // luma range.
      f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(std::clamp((66 * r + 129 * g + 25 * b + 128) / 256 + 16, 0, 255));
      // One chroma sample serves a 2 x 2 block and is taken from its top-left pixel, without
      // averaging.
      if ((x & 1) == 0 && (y & 1) == 0) {
        f->data[1][(y / 2) * f->linesize[1] + x / 2] =
            static_cast<uint8_t>(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
        f->data[2][(y / 2) * f->linesize[2] + x / 2] =
            static_cast<uint8_t>(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
      }
    }
}

// Owns the codec context and the frame. The stream belongs to the format context and is freed with
// it, so the destructor leaves it alone.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  ~Encoder() {
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

// Must follow each send, including the final flush. It writes packets until the encoder wants more
// input or has ended, and both of those count as success.
bool Drain(AVFormatContext* out, Encoder& e, AVPacket* packet) {
  for (;;) {
    int r = avcodec_receive_packet(e.context, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The encoder counts in its own time base, but writing the header may have given the stream
    // another one, so the timestamps must be converted before muxing.
    av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    if (av_interleaved_write_frame(out, packet) < 0) return false;
  }
}

}  // namespace

std::string MakeMovie(const MovieOptions& o) {
  av_log_set_level(AV_LOG_ERROR);
  const AVOutputFormat* format = av_guess_format("mpeg", nullptr, nullptr);
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
  if (format == nullptr || (o.video && videoCodec == nullptr) || (o.audio && audioCodec == nullptr)) return {};
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, format, nullptr, nullptr) < 0) return {};
  Encoder video, audio;
  bool ok = true;
  if (o.video) {
    video.stream = avformat_new_stream(out, nullptr);
    video.context = avcodec_alloc_context3(videoCodec);
    AVCodecContext* c = video.context;
    c->width = o.width;
    c->height = o.height;
    c->time_base = {1, o.fps};
    c->framerate = {o.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 12;
    c->max_b_frames = 2;
    c->bit_rate = 1200000;
    // The encoder has to be open before its parameters are copied, since opening fills in some of
    // them.
    ok = ok && avcodec_open2(c, videoCodec, nullptr) >= 0 &&
         avcodec_parameters_from_context(video.stream->codecpar, c) >= 0;
    video.stream->time_base = c->time_base;
    video.frame = av_frame_alloc();
    video.frame->format = c->pix_fmt;
    video.frame->width = c->width;
    video.frame->height = c->height;
    ok = ok && av_frame_get_buffer(video.frame, 0) >= 0;
  }
  if (o.audio && ok) {
    audio.stream = avformat_new_stream(out, nullptr);
    audio.context = avcodec_alloc_context3(audioCodec);
    AVCodecContext* c = audio.context;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = 44100;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->bit_rate = 128000;
    c->time_base = {1, c->sample_rate};
    ok = ok && avcodec_open2(c, audioCodec, nullptr) >= 0 &&
         avcodec_parameters_from_context(audio.stream->codecpar, c) >= 0;
    audio.stream->time_base = c->time_base;
    audio.frame = av_frame_alloc();
    audio.frame->format = c->sample_fmt;
    // The encoder sets frame_size when it opens, so this cannot move above avcodec_open2.
    audio.frame->nb_samples = c->frame_size;
    av_channel_layout_copy(&audio.frame->ch_layout, &c->ch_layout);
    audio.frame->sample_rate = c->sample_rate;
    ok = ok && av_frame_get_buffer(audio.frame, 0) >= 0;
  }
  std::string bytes;
  AVPacket* packet = av_packet_alloc();
  if (ok && avio_open_dyn_buf(&out->pb) >= 0) {
    // A program stream whose rate carries both streams' peaks without its buffers running dry.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "muxrate", "6000000", 0);
    ok = avformat_write_header(out, &options) >= 0;
    av_dict_free(&options);
    const int frames = static_cast<int>(o.seconds * o.fps);
    const int64_t samples = static_cast<int64_t>(o.seconds * 44100);
    // A stream that is switched off starts out as finished, so the loop never touches its unset
    // encoder.
    int nextFrame = o.video ? 0 : frames;
    int64_t nextSample = o.audio ? 0 : samples;
    while (ok && (nextFrame < frames || nextSample < samples)) {
      const double videoTime = static_cast<double>(nextFrame) / o.fps, audioTime = nextSample / 44100.0;
      // Encodes whichever stream is behind, with video first on a tie. At 25 fps, after picture 0
      // come two audio frames (1152 samples each, up to 0.052 s), then picture 1 at 0.04 s.
      if (nextFrame < frames && (nextSample >= samples || videoTime <= audioTime)) {
        // The encoder may still hold the previous picture for its B frames, so a shared buffer
        // must be replaced before it is drawn over.
        ok = av_frame_make_writable(video.frame) >= 0;
        FillYuv(video.frame, MovieFrame(o, nextFrame, frames));
        video.frame->pts = nextFrame++;
        ok = ok && avcodec_send_frame(video.context, video.frame) >= 0 && Drain(out, video, packet);
      } else {
        ok = av_frame_make_writable(audio.frame) >= 0;
        auto* s = reinterpret_cast<int16_t*>(audio.frame->data[0]);
        for (int i = 0; i < audio.frame->nb_samples; ++i) {
          const double t = static_cast<double>(nextSample + i) / 44100;
          // The last audio frame is filled up with silence. Four seconds are 176400 samples: 153
          // full frames reach 176256, and the 154th holds 144 samples of tone and 1008 zeros.
          const int16_t v = nextSample + i < samples ? static_cast<int16_t>(std::sin(2 * M_PI * o.toneHz * t) * 9000) : 0;
          s[2 * i] = s[2 * i + 1] = v;
        }
        audio.frame->pts = nextSample;
        nextSample += audio.frame->nb_samples;
        ok = ok && avcodec_send_frame(audio.context, audio.frame) >= 0 && Drain(out, audio, packet);
      }
    }
    // A null frame tells the encoder that input has ended, which releases the pictures it delayed.
    // This must happen before the trailer is written.
    if (ok && o.video) ok = avcodec_send_frame(video.context, nullptr) >= 0 && Drain(out, video, packet);
    if (ok && o.audio) ok = avcodec_send_frame(audio.context, nullptr) >= 0 && Drain(out, audio, packet);
    if (ok) ok = av_write_trailer(out) >= 0;
    uint8_t* buffer = nullptr;
    // Closing hands over the buffer even after a failure, so it is freed on both paths, while the
    // bytes are kept only if every step succeeded.
    const int size = avio_close_dyn_buf(out->pb, &buffer);
    out->pb = nullptr;
    if (ok && size > 0) bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    av_free(buffer);
  }
  av_packet_free(&packet);
  avformat_free_context(out);
  return bytes;
}

// Samples the middle of each block, away from edges blurred by compression or scaling. The pitch
// is counted in pixels, not bytes.
int ReadMovieFrameCode(const uint32_t* pixels, int width, int height, int pitchPixels) {
  if (pixels == nullptr || width < kMovieCodeBits * 2 || height < 24) return -1;
  const int y = CodeHeight(height) / 2;
  int value = 0;
  for (int bit = 0; bit < kMovieCodeBits; ++bit) {
    // At width 800 the first block is read at x = 33 and the last at x = 766.
    const int x = (2 * bit + 1) * width / (2 * kMovieCodeBits);
    const uint32_t c = pixels[static_cast<size_t>(y) * pitchPixels + x];
    // The halfway threshold on the average of the channels tolerates blacks and whites shifted by
    // lossy coding.
    const int luma = (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3;
    value = value << 1 | (luma >= 128 ? 1 : 0);
  }
  return value;
}

// If the movie could not be made, mov.pak is left out and the staff roll is still added.
void AddMovieSamples(SampleDataWriter& writer) {
  const std::string movie = MakeMovie(MovieOptions{});
  if (!movie.empty()) writer.AddPlain("mov.pak", movie);
  AddStaffRollSamples(writer);
}

namespace {

// The sample set's made-up credits, by part: story, pictures, music, program.
struct CreditPart {
  const char* role;
  const char* maker;
  const char* what;
};
const CreditPart kCreditParts[] = {
    {"物語", "見本書房", "三か月の物語"},
    {"絵", "見本画房", "背景と人物と画面"},
    {"音楽", "見本楽団", "曲と効果音と声"},
    {"プログラム", "ヴェルモラ制作室", "ゲームと道具"},
};

// The 18 credit lines, role over maker; the last stays longest and closes the roll.
const char* const kCreditLines[18][2] = {
    {"ヴェルモラ", "サンプル版"},        {"物語", "見本書房"},     {"登場人物", "見本書房"},
    {"絵", "見本画房"},                  {"背景", "見本画房"},     {"画面の部品", "見本画房"},
    {"音楽", "見本楽団"},                {"効果音", "見本楽団"},   {"声", "見本劇団"},
    {"動画", "見本画房"},                {"プログラム", "ヴェルモラ制作室"}, {"描画と音", "ヴェルモラ制作室"},
    {"サンプルの作成", "ヴェルモラ制作室"}, {"試験", "ヴェルモラ制作室"}, {"協力", "遊んでくれたあなた"},
    {"この作品は", "サンプルです"},      {"登場する人物は", "すべて架空のものです"}, {"制作", "ヴェルモラ制作室"},
};

}  // namespace

void AddStaffRollSamples(SampleDataWriter& writer) {
  // The pages in the roll's left half: each names a part of the set, who made it and what it holds.
  for (int page = 1; page <= 24; ++page) {
    char path[32];
    std::snprintf(path, sizeof(path), "obj\\staffr\\%04d.bmp", page);
    // Each page shifts the tint, and the mask below keeps every channel at 127 or less.
    const uint32_t tint = 0x204060u + static_cast<uint32_t>(page * 0x050307);
    // The four parts repeat in turn, so page 5 shows the first again and each part fills six of
    // the 24 pages.
    const CreditPart& part = kCreditParts[(page - 1) % 4];
    Colour colour = [=](int x, int y) { return (tint + (x + y) / 8) & 0x7F7F7Fu; };
    colour = WithText(colour, 304, part.role, 152, 80, 36);
    colour = WithText(colour, 304, part.maker, 152, 132, 22);
    colour = WithText(colour, 304, part.what, 152, 168, 16);
    writer.AddPlain(path, MakeBmp24(304, 224, colour));
  }
  // The pages' frame: only its edge is opaque.
  const int fw = 320, fh = 240;
  writer.AddPlain("obj\\x000_001.bmp", MakeBmp24(fw, fh, [](int, int) { return 0xD0B070u; }));
  writer.AddPlain("obj\\x000_001.alp", MakeAlphaPlane(fw, fh, [=](int x, int y) {
                    return static_cast<uint8_t>(x < 8 || y < 8 || x >= fw - 8 || y >= fh - 8 ? 255 : 0);
                  }));
  for (int line = 2; line <= 19; ++line) {
    char path[32];
    std::snprintf(path, sizeof(path), "obj\\x000_%03d.bmp", line);
    const int height = line == 19 ? 96 : 48;
    const char* const* words = kCreditLines[line - 2];
    Colour colour = [](int, int) { return 0x000000u; };
    colour = WithText(colour, 384, words[0], 192, height / 4, line == 19 ? 28 : 14, 0xC0C0A0);
    colour = WithText(colour, 384, words[1], 192, height * 2 / 3, line == 19 ? 36 : 22);
    writer.AddPlain(path, MakeBmp24(384, height, colour));
  }
  writer.AddPlain("bgm\\bgm_018.ogg", OggBytes(MakeMusic(44100, 8.0), 0.3f));
}

}  // namespace sampledata
