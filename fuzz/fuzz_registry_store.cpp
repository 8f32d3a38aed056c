// The registry store's file as people and other programs write it: parsed, written, parsed
// again, the second reading must equal the first, and writing it again must not change a byte.
#include <cstdlib>
#include <string_view>

#include "platform/registry/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = platform::RegistryStore::Parse(text);
  if (!first) return 0;
  std::string written = first->Serialize();
  size_t skipped = 0;
  auto second = platform::RegistryStore::Parse(written, &skipped);
  if (!second || skipped != 0 || second->Serialize() != written) abort();
  return 0;
}
