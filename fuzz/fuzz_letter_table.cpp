// The letter table as cfg\letter.csv hands it over: loaded, every record found again by its key
// and its picture added to the read letters; then every line of the input split as a voice cell.
#include <string>
#include <vector>

#include "engine/foundation/SystemUtil.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/data/ParamBlock.h"
#include "game/week/month/LetterTable.h"

namespace {

// Whether a path names a parent folder (a ".." component); the byte after a lead byte is part of
// its character, never a separator or a dot of its own.
bool ClimbsOut(const std::string& path) {
  std::string component;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && SjisCharLength(path, i) == 2) {
      component.append(path, i, 2);
      ++i;
      continue;
    }
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (component == "..") return true;
      component.clear();
      continue;
    }
    component += path[i];
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CLetterTable table;
  table.LoadMemory(data, static_cast<uint32_t>(size));
  CParamBlock params;
  for (const LetterRecord& record : table.GetRecords()) {
    const LetterRecord* found = table.Find(record.key);
    if (found == nullptr || found->key != record.key) __builtin_trap();
    if (found->key.size() > CLetterTable::kMaxKeyBytes) __builtin_trap();
    params.AddReadLetter(found->picture);
    if (!params.IsLetterRead(found->picture)) __builtin_trap();
  }
  const std::string text = fuzz::Bytes(data, size);
  size_t start = 0;
  std::vector<std::string> voices;
  for (int line = 0; line < 64 && start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (CLetterTable::SplitVoices(text.substr(start, end - start), &voices))
      for (const std::string& voice : voices)
        if (ClimbsOut(voice)) __builtin_trap();
    start = end + 1;
  }
  return 0;
}
