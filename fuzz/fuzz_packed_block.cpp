// Packed blocks as they come from archives and saved files.
#include <cstring>
#include <vector>

#include "engine/foundation/MemoryCompressor.h"

// Whatever the input unpacks to must come back unchanged after being packed and unpacked again;
// input that does not unpack, or unpacks to nothing, ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  CMemoryCompressor compressor;
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  if (!compressor.Unpack() || compressor.GetUnpackedSize() == 0) return 0;
  std::vector<uint8_t> unpacked(compressor.GetUnpackedData(), compressor.GetUnpackedData() + compressor.GetUnpackedSize());
  CMemoryCompressor again;
  again.SetPackSource(unpacked.data(), static_cast<uint32_t>(unpacked.size()));
  if (!again.Pack(1)) abort();
  std::vector<uint8_t> repacked(again.GetPackedData(), again.GetPackedData() + again.GetPackedSize());
  CMemoryCompressor back;
  back.SetUnpackSource(repacked.data(), static_cast<uint32_t>(repacked.size()));
  // The sizes are compared first: memcmp reads unpacked.size() bytes from both sides and would run
  // past the end of a shorter result.
  if (!back.Unpack() || back.GetUnpackedSize() != unpacked.size() ||
      std::memcmp(back.GetUnpackedData(), unpacked.data(), unpacked.size()) != 0)
    abort();
  return 0;
}
