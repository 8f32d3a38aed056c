// What the galleries and the music room open: the picture lists cfg\cgview1-6.txt (a first
// category of more cells than a page holds, cells of several rows with layers) and the replay
// lists cfg\playview1-6.txt, their thumbnails under obj\small_app\, hover pictures, the full
// pictures of the seen rows (each naming in words the scene it shows), the screens' headings and
// button sheets (categories, pages, back; the music room's controls and track titles), the 19
// music tracks (the ones no other family writes: short tones, each its own pitch), the effect
// sample's rule picture effect\effect53.bmp with its two backgrounds; and, apart, save\cfg.sav
// with some pictures, replays and tracks marked.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddGallerySamples(SampleDataWriter& writer);
// The same (the set itself leaves save\cfg.sav out, so a run on it is a first run).
void AddGalleryPictures(SampleDataWriter& writer);
// save\cfg.sav holding fresh settings and the sample progress below.
void AddGalleryProgress(SampleDataWriter& writer);

// The sample progress: picture numbers seen, replay numbers seen, tracks heard.
extern const int kSampleSeenPictures[];
extern const int kSampleSeenPictureCount;
extern const int kSampleSeenReplays[];
extern const int kSampleSeenReplayCount;
extern const int kSampleHeardTracks[];
extern const int kSampleHeardTrackCount;

}  // namespace sampledata
