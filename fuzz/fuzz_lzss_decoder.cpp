// The LZSS decoder: the first four bytes are the size the bounded decoder is asked for, the rest
// the code stream; the unbounded form decodes into its own buffer. A size the stream cannot make
// is refused as soon as the stream ends, so a run costs what its stream holds.
#include <cstring>
#include <vector>

#include "engine/foundation/LZSSCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t wanted = 0;
  std::memcpy(&wanted, data, 4);
  const uint8_t* code = data + 4;
  size_t codeSize = size - 4;
  CLZSSDecoder decoder;
  long long made = decoder.DecodeToBuffer(code, codeSize);
  if (made >= 0 && static_cast<size_t>(made) != decoder.GetOutputLength()) __builtin_trap();
  wanted %= 1u << 20;
  // One buffer for every run, never cleared: the decoder writes what it makes and nothing reads
  // the rest.
  static std::vector<uint8_t> out(1u << 20);
  long long bounded = decoder.Decode(code, codeSize, out.data(), wanted);
  // The bounded decoder succeeds exactly when the stream makes the asked-for size.
  if ((bounded >= 0) != (made == static_cast<long long>(wanted))) __builtin_trap();
  return 0;
}
