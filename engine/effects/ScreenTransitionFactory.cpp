#include "engine/effects/ScreenTransitionFactory.h"

#include <new>

#include "engine/effects/DissolveTransition.h"
#include "engine/effects/MosaicTransition.h"
#include "engine/effects/RuleTransition.h"
#include "engine/effects/ScreenTransitionPending.h"
#include "engine/effects/WaveTransition.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDeviceCaps.h"

namespace {

constexpr DWORD kGateVideoMemory = 41943040;  // 40 MiB: more than this carries every transition
constexpr int32_t kFadeId = 1;

// Whether the device of the calling thread's window carries a gated id. The caps are asked at
// every call; without a device the plain fade (the least demanding) is taken.
bool PassesGate(TransitionGate gate) {
  if (gate == TransitionGate::kNone) return true;
  CD3DDeviceCaps* caps = CAppManager::GetD3DDeviceCaps(nullptr);
  if (caps == nullptr) return false;
  if (caps->GetTotalVideoMemory() > kGateVideoMemory) return true;
  return gate == TransitionGate::kVideoMemoryOrTnL && caps->HasHardwareTnL();
}

// The object of a table id that passed its gate. Ids whose class is not built stand in through
// the pending transition with the table's kind.
CScreenTransition* MakeTransition(const ScreenTransitionEntry& entry) {
  switch (entry.id) {
    case -1:
      return new (std::nothrow) Trans_Fill();
    case 0:
      return new (std::nothrow) Trans_None();
    case 1:
      return new (std::nothrow) Trans_Fade();
    case 2:
      return new (std::nothrow) Trans_BitmapFade();
    case 3:
      return new (std::nothrow) Trans_Bit1();
    case 4:
      return new (std::nothrow) Trans_Bit2();
    case 5:
      return new (std::nothrow) Trans_Bit3();
    case 6:
      return new (std::nothrow) Trans_Mosaic1();
    case 7:
      return new (std::nothrow) Trans_MosaicFade1();
    case 8:
      return new (std::nothrow) Trans_Mosaic2();
    case 9:
      return new (std::nothrow) Trans_MosaicFade2();
    case 10:
      return new (std::nothrow) Trans_Mosaic3();
    case 11:
      return new (std::nothrow) Trans_MosaicFade3();
    case 12:
      return new (std::nothrow) Trans_Wave1();
    case 13:
      return new (std::nothrow) Trans_Wave2();
    case 14:
      return new (std::nothrow) Trans_Wave3();
    case 15:
      return new (std::nothrow) Trans_Wave4();
    case 16:
      return new (std::nothrow) Trans_Wave5();
    case 17:
      return new (std::nothrow) Trans_Wave6();
    case 38:
      return new (std::nothrow) Trans_Blur1();
    case 39:
      return new (std::nothrow) Trans_Blur2();
    case 40:
      return new (std::nothrow) Trans_Blur3();
    default:
      return new (std::nothrow) CPendingScreenTransition(entry.id, entry.kind);
  }
}

}  // namespace

CScreenTransition* CScreenTransitionFactory::Create(int32_t id) {
  const ScreenTransitionEntry* entry = FindScreenTransition(id);
  if (entry == nullptr) return new (std::nothrow) Trans_None();
  if (!PassesGate(entry->gate)) entry = FindScreenTransition(kFadeId);
  return MakeTransition(*entry);
}

void CScreenTransitionFactory::Destroy(CScreenTransition* transition) { delete transition; }
