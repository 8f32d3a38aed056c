// Key-frame animation texts as a script hands them to a picture layer: parsed, played for a
// while (looping or not, by the first byte) and stopped, which runs a one-shot list to its end.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/scenario/layers/TalkCgImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool loop = (data[0] & 1) != 0;
  CTalkCgImage layer;
  layer.SetPosition(300, 200);
  const TalkCgKeyResult end = layer.ParseKeys(fuzz::Bytes(data + 1, size - 1));
  (void)end;
  layer.StartKeys(loop);
  for (int frame = 0; frame < 300 && layer.IsKeyPlaying(); ++frame) layer.Update();
  layer.StopKeys();
  layer.ClearKeys();
  return 0;
}
