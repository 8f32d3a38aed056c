// Original sounds the sample data set makes itself: tones, noise bursts, a looping music piece
// and a voice-like clip, written as canonical WAVE files and encoded to Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

// Interleaved 16-bit samples.
struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;
  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// A sine tone with short fades at both ends.
Pcm MakeTone(int rate, int channels, double seconds, double frequency, double amplitude = 0.5);
// White noise under a falling envelope; the seed fixes it.
Pcm MakeNoiseBurst(int rate, int channels, double seconds, uint32_t seed);
// Four chords of three notes and a melody of sixteen, as frequencies in Hz.
struct MusicPiece {
  double chords[4][3];
  double melody[16];
  double lead;  // the melody's loudness beside the chords'
};
// A chord progression with a melody over it, whose end joins its start for looping; without a
// piece, the bright one in C.
Pcm MakeMusic(int rate, double seconds);
Pcm MakeMusic(int rate, double seconds, const MusicPiece& piece);
// A gliding buzz through vowel-like resonances, with syllable-shaped loudness.
Pcm MakeVoice(int rate, double seconds);
// Frame i holds the value i (wrapping at 16 bits) on every channel: reads can be checked exactly.
Pcm MakeRamp(int rate, int channels, size_t frames);

// The canonical 44-byte header, then the samples.
std::string WaveBytes(const Pcm& pcm);
// Ogg Vorbis at a quality of -0.1..1; the stream keeps the exact number of frames.
std::string OggBytes(const Pcm& pcm, float quality = 0.4f);

// The story's own music, besides bgm_001 (home) and bgm_002 (work and the month's screens): the
// week's morning, and the evening of the week's and the month's end.
extern const char kMorningMusic[];
extern const char kEveningMusic[];
// Whether the sound family writes this track itself (the music room fills in the others).
bool IsComposedTrack(const std::string& path);

class SampleDataWriter;
// The sounds of the set, loose and in archives.
void AddSoundSamples(SampleDataWriter& writer);

}  // namespace sampledata
