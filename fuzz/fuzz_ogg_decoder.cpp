// Ogg Vorbis through libvorbisfile over the file layer's callbacks: open, seeks and reads.
#include <vector>

#include "engine/sound/SoundFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("a.ogg", data, size);
  CSoundFile file;
  if (!file.Open("a.ogg")) return 0;
  file.GetLengthMs();
  file.GetLengthSeconds();
  // One buffer for every run: a fresh one a run is a fresh 32 KB for the allocator to hand out.
  static std::vector<uint8_t> buffer(32768);
  int ended = 0;
  file.Read(buffer.data(), static_cast<unsigned>(buffer.size()), false, &ended);
  file.SeekMs(1000);
  file.GetPositionMs();
  file.Read(buffer.data(), static_cast<unsigned>(buffer.size()), true, &ended);
  file.Read(buffer.data(), static_cast<unsigned>(buffer.size()), true, &ended);
  return 0;
}
