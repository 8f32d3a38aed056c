// The script reader as the talk scene reaches it: the input is served as a script file (so it
// also passes the file layer) and read from memory; what loads must save and load again to the
// same bytes, and run through the command table without holding the game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvTranslatorTable.h"
#include "game/scenario/script/ReadRangeTable.h"

namespace {

class Scene : public IAdvScene {
 public:
  std::string GetScriptFileName() override { return "scr\\fuzz.txt"; }
  IReadTextRecord* GetReadTextRecord() override { return &ranges; }
  CReadRangeTable ranges;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("scr\\fuzz.txt", data, size);
  Scene scene;
  CAdvTranslatorFactory factory(&scene);
  CAdvCommandControl control(&factory);
  const bool loaded = control.LoadScript("scr\\fuzz.txt");
  if (loaded != control.LoadScriptFromMemory(data, size, "scr\\fuzz.txt")) std::abort();
  if (loaded) {
    const std::string saved = control.SaveScriptToMemory();
    CAdvCommandControl again;
    if (!again.LoadScriptFromMemory(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), "x") ||
        again.SaveScriptToMemory() != saved)
      std::abort();
    uint32_t lastId = 0;
    for (int calls = 0; control.Execute(&lastId); ++calls)
      if (calls > 10) std::abort();  // only the flow types are in the table: nothing waits
  }
  fuzz::ServeAsFiles({});
  return 0;
}
