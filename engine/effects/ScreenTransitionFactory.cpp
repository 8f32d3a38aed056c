/*
 * Turns a transition id into a newly allocated object in three steps: the table row is looked up,
 * its gate is tested against the device's capabilities, and a switch on the row's id picks the
 * class. An id outside the table becomes Trans_None and a refused one becomes the plain fade, so a
 * null result means that the allocation failed. The caller owns the object and gives it back
 * through Destroy.
 */
#include "engine/effects/ScreenTransitionFactory.h"

#include <new>

#include "engine/effects/BlindTransition.h"
#include "engine/effects/DissolveTransition.h"
#include "engine/effects/MosaicTransition.h"
#include "engine/effects/RotateZoomTransition.h"
#include "engine/effects/RuleTransition.h"
#include "engine/effects/StreakTransition.h"
#include "engine/effects/TriangleBreakTransition.h"
#include "engine/effects/WaveTransition.h"
#include "engine/effects/ZoomTransition.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDeviceCaps.h"

namespace {

constexpr DWORD kGateVideoMemory = 41943040;  // 40 MiB: more than this carries every transition
constexpr int32_t kFadeId = 1;

// Whether the device of the calling thread's window carries a gated id. The caps are asked at
// every call; without a device the plain fade (the least demanding) is taken.
bool PassesGate(TransitionGate gate) {
  // Tested before the caps are asked for, so ungated ids can be made even when there is no device.
  // The fade relies on this too, as its own row has no gate.
  if (gate == TransitionGate::kNone) return true;
  CD3DDeviceCaps* caps = CAppManager::GetD3DDeviceCaps(nullptr);
  if (caps == nullptr) return false;
  // The comparison is strict: a device with exactly 40 MiB does not pass on memory alone.
  if (caps->GetTotalVideoMemory() > kGateVideoMemory) return true;
  // Hardware transform and lighting makes up for little memory under one gate only. With 32 MiB
  // and that hardware, id 6 (kVideoMemoryOrTnL) passes while id 54 (kVideoMemory) is refused.
  return gate == TransitionGate::kVideoMemoryOrTnL && caps->HasHardwareTnL();
}

// The object of a table id that passed its gate. Ids whose class is not built stand in through
// the pending transition with the table's kind.
CScreenTransition* MakeTransition(const ScreenTransitionEntry& entry) {
  // The id of the row decides, not the one the caller asked for, since the row may have been
  // exchanged for the fade's. A new table row also needs a case here, or it ends in the default
  // and draws nothing.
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
    // The cases need not follow the id order; ids 18 to 37 come after these three.
    case 38:
      return new (std::nothrow) Trans_Blur1();
    case 39:
      return new (std::nothrow) Trans_Blur2();
    case 40:
      return new (std::nothrow) Trans_Blur3();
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
    default:  // every row of the table has its class above
      return new (std::nothrow) Trans_None();
  }
}

}  // namespace

// The kind must be taken from the object returned, not from the table row of the requested id: id
// 54 is listed as a cross kind, but when refused it gives way to row 1, an out kind, which needs a
// different capture and draw operation.
CScreenTransition* CScreenTransitionFactory::Create(int32_t id) {
  const ScreenTransitionEntry* entry = FindScreenTransition(id);
  // There is no row and so no gate to test; this returns before entry is dereferenced below.
  if (entry == nullptr) return new (std::nothrow) Trans_None();
  // Row 1 lies inside the table, so this second lookup cannot give null, and having no gate it
  // needs no further test.
  if (!PassesGate(entry->gate)) entry = FindScreenTransition(kFadeId);
  return MakeTransition(*entry);
}

// Deletes through the base pointer, which the virtual destructor makes correct for every class
// made above. Null, as left by a failed Create, is allowed.
void CScreenTransitionFactory::Destroy(CScreenTransition* transition) { delete transition; }
