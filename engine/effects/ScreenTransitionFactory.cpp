#include "engine/effects/ScreenTransitionFactory.h"

#include <new>

#include "engine/effects/BlindTransition.h"
#include "engine/effects/RotateZoomTransition.h"
#include "engine/effects/ScreenTransitionPending.h"
#include "engine/effects/StreakTransition.h"
#include "engine/effects/TriangleBreakTransition.h"
#include "engine/effects/ZoomTransition.h"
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
    case 18:
      return new (std::nothrow) Trans_Zoom1();
    case 19:
      return new (std::nothrow) Trans_ZoomFade1();
    case 20:
      return new (std::nothrow) Trans_Zoom2();
    case 21:
      return new (std::nothrow) Trans_ZoomFade2();
    case 22:
      return new (std::nothrow) Trans_RotateZoom1();
    case 23:
      return new (std::nothrow) Trans_RotateZoomFade1();
    case 24:
      return new (std::nothrow) Trans_RotateZoom2();
    case 25:
      return new (std::nothrow) Trans_RotateZoomFade2();
    case 26:
      return new (std::nothrow) Trans_RotateZoom3();
    case 27:
      return new (std::nothrow) Trans_RotateZoomFade3();
    case 28:
      return new (std::nothrow) Trans_RotateZoom4();
    case 29:
      return new (std::nothrow) Trans_RotateZoomFade4();
    case 30:
      return new (std::nothrow) Trans_TriangleBreak1();
    case 31:
      return new (std::nothrow) Trans_TriangleBreakFade1();
    case 32:
      return new (std::nothrow) Trans_TriangleBreak2();
    case 33:
      return new (std::nothrow) Trans_TriangleBreakFade2();
    case 34:
      return new (std::nothrow) Trans_TriangleBreak3();
    case 35:
      return new (std::nothrow) Trans_TriangleBreakFade3();
    case 36:
      return new (std::nothrow) Trans_TriangleBreak4();
    case 37:
      return new (std::nothrow) Trans_TriangleBreakFade4();
    case 41:
      return new (std::nothrow) Trans_Blind1();
    case 42:
      return new (std::nothrow) Trans_BlindFade1();
    case 43:
      return new (std::nothrow) Trans_Blind2();
    case 44:
      return new (std::nothrow) Trans_BlindFade2();
    case 45:
      return new (std::nothrow) Trans_Blind3();
    case 46:
      return new (std::nothrow) Trans_BlindFade3();
    case 47:
      return new (std::nothrow) Trans_Blind4();
    case 48:
      return new (std::nothrow) Trans_BlindFade4();
    case 49:
      return new (std::nothrow) Trans_Blind5();
    case 50:
      return new (std::nothrow) Trans_BlindFade5();
    case 51:
      return new (std::nothrow) Trans_Blind6();
    case 52:
      return new (std::nothrow) Trans_BlindFade6();
    case 53:
      return new (std::nothrow) Trans_Zoom3();
    case 54:
      return new (std::nothrow) Trans_Streak1();
    case 55:
      return new (std::nothrow) Trans_Streak2();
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
