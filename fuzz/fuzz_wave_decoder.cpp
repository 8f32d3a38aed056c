// The WAVE reader: header, the "data" scan, seeks and looped and unlooped reads.
#include <vector>

#include "engine/sound/WaveDecoder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("a.wav", data, size);
  CWaveDecoder wave;
  if (!wave.Open("a.wav")) return 0;
  wave.GetLengthMs();
  wave.GetLengthSeconds();
  wave.GetPositionMs();
  // A short buffer: a looped read of a tiny data chunk goes round once per chunk, so the size
  // sets the cost of a run, not what is reached.
  static std::vector<uint8_t> buffer(2048);
  int ended = 0;
  wave.Read(buffer.data(), static_cast<unsigned>(buffer.size()), false, &ended);
  wave.Read(buffer.data(), static_cast<unsigned>(buffer.size()), true, &ended);
  wave.SeekMs(size > 0 ? data[0] * 37 : 0);
  wave.Read(buffer.data(), static_cast<unsigned>(buffer.size()), true, &ended);
  wave.SeekMs(1 << 30);
  wave.Read(buffer.data(), static_cast<unsigned>(buffer.size()), false, &ended);
  return 0;
}
