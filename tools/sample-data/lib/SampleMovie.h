// The opening movie and the staff roll's pictures and music. The movie is generated pictures
// with the game's name written on them and their frame number coded in a strip of blocks along
// the top (so a test reads it back from a presented frame) over a steady tone, encoded as MPEG-1 video with
// MPEG audio in an MPEG program stream, the kind of file a player of the time took by itself.
#pragma once

#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

struct MovieOptions {
  // The game's screen size, so the video window shows it unscaled.
  int width = 800;
  int height = 600;
  int fps = 25;
  double seconds = 4.0;
  bool audio = true;
  bool video = true;
  double toneHz = 440.0;
};

// The encoded file; empty when the encoders are missing.
std::string MakeMovie(const MovieOptions& options);

// The frame number coded in the top strip: 12 blocks of width / 12 pixels, most significant
// first, white for a one, black for a zero, each kMovieCodeHeight / 300 of the height tall.
constexpr int kMovieCodeBits = 12;
// The code read back from a picture of any size (X8R8G8B8 rows); -1 for a picture too small to hold it.
int ReadMovieFrameCode(const uint32_t* pixels, int width, int height, int pitchPixels);

// "mov.pak" at the root, the staff roll's pages obj\staffr\0001.bmp .. 0024.bmp (the set's parts
// by role), its frame obj\x000_001.bmp, its 18 credit lines obj\x000_002.bmp .. x000_019.bmp and
// bgm\bgm_018.ogg.
void AddMovieSamples(SampleDataWriter& writer);
// The staff roll's part alone.
void AddStaffRollSamples(SampleDataWriter& writer);

}  // namespace sampledata
