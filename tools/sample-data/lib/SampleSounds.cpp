/*
 * Computes sound clips from formulas and packs them into complete file images held in strings.
 * Each generator fills an interleaved Pcm; the tone, noise, music and voice are shaped as doubles
 * around -1..1, faded by Edge and rounded by ToSample, while the ramp writes raw integers.
 * WaveBytes or OggBytes then turns a Pcm into file bytes, and AddSoundSamples passes those to the
 * writer under the game's paths. The functions keep no changing state between calls, and the noise
 * depends on its seed alone.
 */
#include "tools/sample-data/lib/SampleSounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamping first keeps the cast in range, so a mix that is too loud flattens at the peak instead
// of wrapping round. Full scale is 32767 both ways: -1.0 gives -32767, never -32768.
int16_t ToSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// Short fades so nothing clicks at the ends.
double Edge(size_t i, size_t frames, size_t fade) {
  // Without this, frame 0 would divide 0 by 0 when a short clip or low rate makes the fade 0
  // frames.
  if (fade == 0) return 1.0;
  // With 6615 frames and a fade of 220, frame 0 gives 0, frame 110 gives 0.5 and the last frame
  // 1/220, so the clip starts at exact silence and ends just above it.
  double in = std::min(1.0, static_cast<double>(i) / fade);
  double out = std::min(1.0, static_cast<double>(frames - i) / fade);
  return std::min(in, out);
}

void Put32(std::string& out, uint32_t v) {
  // Shifting puts the lowest byte first on any host, as RIFF wants: 0x12345678 becomes 78 56 34
  // 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// The page only points into the stream's own buffers, so its bytes must be copied before the next
// call on that stream.
void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

Pcm MakeTone(int rate, int channels, double seconds, double frequency, double amplitude) {
  Pcm pcm{rate, channels, {}};
  size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  // 5 ms, which is 220 frames at 44100 Hz, but at most a quarter of the tone, so a very short one
  // still reaches full loudness between its fades.
  size_t fade = std::min<size_t>(frames / 4, static_cast<size_t>(rate / 200));
  pcm.samples.reserve(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    double v = amplitude * Edge(i, frames, fade) * std::sin(2 * kPi * frequency * i / rate);
    for (int c = 0; c < channels; ++c) pcm.samples.push_back(ToSample(v));
  }
  return pcm;
}

Pcm MakeNoiseBurst(int rate, int channels, double seconds, uint32_t seed) {
  Pcm pcm{rate, channels, {}};
  size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  // The xorshift steps below would stay at 0 forever from a state of 0, so seed 0 sounds the same
  // as seed 1.
  uint32_t x = seed != 0 ? seed : 1;
  for (size_t i = 0; i < frames; ++i) {
    double envelope = std::exp(-5.0 * i / frames) * Edge(i, frames, static_cast<size_t>(rate / 500));
    for (int c = 0; c < channels; ++c) {
      // The state advances once per channel, so left and right carry different noise; changing the
      // loop order changes the bytes for a given seed.
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      double noise = (static_cast<double>(x) / 4294967295.0) * 2.0 - 1.0;
      pcm.samples.push_back(ToSample(0.6 * envelope * noise));
    }
  }
  return pcm;
}

namespace {

// C, A minor, F, G under a rising and falling line.
const MusicPiece kBrightPiece = {
    {{261.63, 329.63, 392.00}, {220.00, 261.63, 329.63}, {174.61, 220.00, 261.63}, {196.00, 246.94, 293.66}},
    {523.25, 587.33, 659.25, 523.25, 659.25, 698.46, 783.99, 659.25, 698.46, 659.25, 587.33, 523.25, 587.33, 493.88,
     523.25, 392.00},
    0.25};
// G, D, E minor, C: a brisk walk.
const MusicPiece kMorningPiece = {
    {{196.00, 246.94, 293.66}, {146.83, 185.00, 220.00}, {164.81, 196.00, 246.94}, {130.81, 164.81, 196.00}},
    {587.33, 493.88, 587.33, 783.99, 739.99, 587.33, 739.99, 880.00, 783.99, 659.25, 493.88, 659.25, 523.25, 659.25,
     587.33, 493.88},
    0.22};
// A minor, F, C, E: slow and low.
const MusicPiece kEveningPiece = {
    {{220.00, 261.63, 329.63}, {174.61, 220.00, 261.63}, {130.81, 164.81, 196.00}, {164.81, 207.65, 246.94}},
    {440.00, 392.00, 329.63, 392.00, 349.23, 329.63, 261.63, 293.66, 329.63, 261.63, 196.00, 261.63, 329.63, 415.30,
     493.88, 440.00},
    0.16};

}  // namespace

const char kMorningMusic[] = "bgm\\bgm_004.ogg";
const char kEveningMusic[] = "bgm\\bgm_005.ogg";

// Paths are compared exactly, backslashes included. The list has to match the bgm entries in
// AddSoundSamples, so a track added there belongs here too.
bool IsComposedTrack(const std::string& path) {
  return path == "bgm\\bgm_001.ogg" || path == "bgm\\bgm_002.ogg" || path == kMorningMusic || path == kEveningMusic;
}

Pcm MakeMusic(int rate, double seconds) { return MakeMusic(rate, seconds, kBrightPiece); }

Pcm MakeMusic(int rate, double seconds, const MusicPiece& piece) {
  Pcm pcm{rate, 2, {}};
  size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  // Four chords share the length, with four melody notes to each. Over 8 s a bar is 2 s and a note
  // 0.5 s, so t = 5.2 falls in chord 2 and note 10, 0.2 s into it.
  double bar = seconds / 4;
  double note = bar / 4;
  pcm.samples.reserve(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    // The caps keep both indexes inside the piece's arrays should a division round up to 4 or 16.
    int chord = std::min(3, static_cast<int>(t / bar));
    int n = std::min(15, static_cast<int>(t / note));
    double inNote = t - n * note;
    double pad = 0;
    for (double f : piece.chords[chord]) pad += std::sin(2 * kPi * f * t);
    double lead = std::sin(2 * kPi * piece.melody[n] * t) * std::exp(-3.0 * inNote / note);
    // Three chord tones at 0.12 plus a lead of 0.25 peak at 0.61 at most; a piece with a lead
    // above 0.64 could reach the clamp in ToSample.
    double left = 0.12 * pad + piece.lead * lead;
    double right = 0.12 * pad + piece.lead * 0.72 * lead;
    double edge = Edge(i, frames, static_cast<size_t>(rate / 100));
    pcm.samples.push_back(ToSample(left * edge));
    pcm.samples.push_back(ToSample(right * edge));
  }
  return pcm;
}

Pcm MakeVoice(int rate, double seconds) {
  Pcm pcm{rate, 1, {}};
  size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  // Resonances of three vowels, moved between over the clip.
  static const double kFormants[3][2] = {{730, 1090}, {270, 2290}, {570, 840}};
  double phase = 0;
  double low1 = 0, low2 = 0, band1 = 0, band2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double pitch = 180 + 40 * std::sin(2 * kPi * 1.3 * t);
    // The phase is summed frame by frame because the pitch glides between 140 and 220 Hz;
    // multiplying the current pitch by t would make the sawtooth jump.
    phase += pitch / rate;
    double buzz = 2.0 * (phase - std::floor(phase)) - 1.0;
    // One vowel lasts a third of a second and the third blends back into the first. At t = 1.5
    // this is 1.5: halfway from vowel 1 to vowel 2, so f1 is 420 and f2 is 1565.
    double where = std::fmod(t * 3.0, 3.0);
    int v = static_cast<int>(where);
    double k = where - v;
    double f1 = kFormants[v][0] * (1 - k) + kFormants[(v + 1) % 3][0] * k;
    double f2 = kFormants[v][1] * (1 - k) + kFormants[(v + 1) % 3][1] * k;
    // Two state-variable band-pass filters.
    double g1 = 2 * std::sin(kPi * f1 / rate), g2 = 2 * std::sin(kPi * f2 / rate);
    // The low state is updated first and the band state then uses the new value; both carry over
    // between frames. This filter form is stable only while the resonance stays well below the
    // rate: 2290 Hz at 22050 Hz gives a g2 of about 0.64.
    low1 += g1 * band1;
    band1 += g1 * (buzz - low1 - 0.2 * band1);
    low2 += g2 * band2;
    band2 += g2 * (buzz - low2 - 0.25 * band2);
    double syllable = 0.5 - 0.5 * std::cos(2 * kPi * 4.0 * t);
    double value = (0.5 * band1 + 0.3 * band2) * syllable * Edge(i, frames, static_cast<size_t>(rate / 100));
    pcm.samples.push_back(ToSample(0.4 * value));
  }
  return pcm;
}

Pcm MakeRamp(int rate, int channels, size_t frames) {
  Pcm pcm{rate, channels, {}};
  pcm.samples.reserve(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) pcm.samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(i)));
  return pcm;
}

std::string WaveBytes(const Pcm& pcm) {
  uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  uint16_t align = static_cast<uint16_t>(pcm.channels * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 bytes: 44 + data - 8.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(pcm.channels));
  Put32(out, static_cast<uint32_t>(pcm.rate));
  Put32(out, static_cast<uint32_t>(pcm.rate) * align);
  Put16(out, align);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (int16_t s : pcm.samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

std::string OggBytes(const Pcm& pcm, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  // On settings the encoder refuses, the result is an empty string; only info has been set up by
  // then, so only it is cleared.
  if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&info);
    return std::string();
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "velmora-sample-data");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x56454C4D);  // a fixed serial: the same sound makes the same bytes
  std::string out;
  ogg_packet header, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  // The three header packets must go in this order, and the flush after them closes their page so
  // that audio starts on a fresh one.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  const size_t frames = pcm.Frames();
  size_t done = 0;
  bool finished = false;
  while (!finished) {
    size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      // Writing 0 frames marks the end of input, which lets the encoder set the final position to
      // the exact length. An empty clip comes here on the first pass.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** channels = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < pcm.channels; ++c)
          channels[c][i] = pcm.samples[(done + i) * pcm.channels + c] / 32768.0f;
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
    // Ends the loop even when no end page came out of pageout, which holds back partly filled
    // pages; the flush below writes what remains.
    if (n == 0) finished = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

void AddSoundSamples(SampleDataWriter& writer) {
  // The four system sounds: short chimes and clicks.
  writer.AddPlain("sys\\001.ogg", OggBytes(MakeTone(44100, 2, 0.15, 880.0)));
  writer.AddPlain("sys\\002.ogg", OggBytes(MakeTone(44100, 2, 0.25, 660.0)));
  writer.AddPlain("sys\\004.ogg", OggBytes(MakeNoiseBurst(44100, 2, 0.08, 4)));
  writer.AddPlain("sys\\006.ogg", OggBytes(MakeTone(22050, 1, 0.4, 440.0)));
  // Effects, one of them as WAVE, and a directory archive of more.
  writer.AddPlain("se\\se_220.ogg", OggBytes(MakeNoiseBurst(44100, 2, 0.6, 220)));
  writer.AddPlain("se\\se_263.wav", WaveBytes(MakeTone(22050, 1, 0.5, 523.25)));
  writer.AddToDirectoryPak("se", "se_27b.ogg", OggBytes(MakeTone(44100, 1, 0.3, 1046.5)));
  writer.AddToDirectoryPak("se", "se_476.ogg", OggBytes(MakeNoiseBurst(22050, 1, 1.2, 476)));
  // Music longer than 4 s streams; the pieces join end to start for looping.
  writer.AddPlain("bgm\\bgm_001.ogg", OggBytes(MakeMusic(44100, 8.0), 0.3f));
  writer.AddToDirectoryPak("bgm", "bgm_002.ogg", OggBytes(MakeMusic(44100, 6.0), 0.2f));
  // The week's morning walks, its evening slows down: the same four bars over 8 and 12 s.
  writer.AddPlain(kMorningMusic, OggBytes(MakeMusic(44100, 8.0, kMorningPiece), 0.2f));
  writer.AddPlain(kEveningMusic, OggBytes(MakeMusic(44100, 12.0, kEveningPiece), 0.2f));
  // Voice: 1.5 s at 22050 Hz mono plays from one buffer; one more in its own archive.
  writer.AddPlain("voice\\na5_0000.ogg", OggBytes(MakeVoice(22050, 1.5)));
  writer.AddSingleFilePak("voice\\na5_0002.ogg", OggBytes(MakeVoice(22050, 2.2)));
}

}  // namespace sampledata
