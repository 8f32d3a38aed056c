/*
 * Holds the id table behind the transition lookups, the base operations that refuse to draw, and
 * the two transitions that need no captured picture. A lookup turns an id straight into a row
 * index, which works only because the rows are checked at compile time to be in order and without
 * gaps. The row then gives the name, the kind and the gate, while drawing is left to the object
 * made for the id.
 */
#include "engine/effects/ScreenTransition.h"

#include "engine/graphics/D3DDevice.h"

uint32_t TransitionFillColor = 0xFFFFFFFFu;

// The base operations answer false without touching their arguments, so calling one that does not
// match the object's kind draws nothing and is harmless even with null pointers.
bool CScreenTransition::DrawPlain(CD3DDevice*, int32_t) { return false; }
bool CScreenTransition::DrawOut(CD3DDevice*, CD3DImage*, int32_t) { return false; }
bool CScreenTransition::DrawIn(CD3DDevice*, CD3DImage*, int32_t) { return false; }
bool CScreenTransition::DrawCross(CD3DDevice*, CD3DImage*, CD3DImage*, int32_t) { return false; }

namespace {

using G = TransitionGate;

// Ids -1 to 55 in order; ids -1, 54 and 55 carry their class names.
constexpr ScreenTransitionEntry kTable[] = {
    {-1, "Trans_Fill", kTransitionNone, G::kNone},
    {0, "Trans_None", kTransitionNone, G::kNone},
    {1, "Trans_Fade", kTransitionOut, G::kNone},
    {2, "Trans_BitmapFade", kTransitionIn, G::kVideoMemory},
    {3, "Trans_Bit1", kTransitionOut, G::kNone},
    {4, "Trans_Bit2", kTransitionOut, G::kNone},
    {5, "Trans_Bit3", kTransitionOut, G::kNone},
    {6, "Trans_Mosaic1", kTransitionCross, G::kVideoMemoryOrTnL},
    {7, "Trans_MosaicFade1", kTransitionCross, G::kVideoMemoryOrTnL},
    {8, "Trans_Mosaic2", kTransitionCross, G::kVideoMemoryOrTnL},
    {9, "Trans_MosaicFade2", kTransitionCross, G::kVideoMemoryOrTnL},
    {10, "Trans_Mosaic3", kTransitionCross, G::kVideoMemoryOrTnL},
    {11, "Trans_MosaicFade3", kTransitionCross, G::kVideoMemoryOrTnL},
    {12, "Trans_Wave1", kTransitionOut, G::kNone},
    {13, "Trans_Wave2", kTransitionIn, G::kNone},
    {14, "Trans_Wave3", kTransitionCross, G::kNone},
    {15, "Trans_Wave4", kTransitionOut, G::kNone},
    {16, "Trans_Wave5", kTransitionIn, G::kNone},
    {17, "Trans_Wave6", kTransitionCross, G::kNone},
    {18, "Trans_Zoom1", kTransitionIn, G::kNone},
    {19, "Trans_ZoomFade1", kTransitionIn, G::kNone},
    {20, "Trans_Zoom2", kTransitionOut, G::kNone},
    {21, "Trans_ZoomFade2", kTransitionOut, G::kNone},
    {22, "Trans_RotateZoom1", kTransitionIn, G::kNone},
    {23, "Trans_RotateZoomFade1", kTransitionIn, G::kNone},
    {24, "Trans_RotateZoom2", kTransitionOut, G::kNone},
    {25, "Trans_RotateZoomFade2", kTransitionOut, G::kNone},
    {26, "Trans_RotateZoom3", kTransitionIn, G::kNone},
    {27, "Trans_RotateZoomFade3", kTransitionIn, G::kNone},
    {28, "Trans_RotateZoom4", kTransitionOut, G::kNone},
    {29, "Trans_RotateZoomFade4", kTransitionOut, G::kNone},
    {30, "Trans_TriangleBreak1", kTransitionOut, G::kNone},
    {31, "Trans_TriangleBreakFade1", kTransitionOut, G::kNone},
    {32, "Trans_TriangleBreak2", kTransitionIn, G::kNone},
    {33, "Trans_TriangleBreakFade2", kTransitionIn, G::kNone},
    {34, "Trans_TriangleBreak3", kTransitionOut, G::kNone},
    {35, "Trans_TriangleBreakFade3", kTransitionOut, G::kNone},
    {36, "Trans_TriangleBreak4", kTransitionIn, G::kNone},
    {37, "Trans_TriangleBreakFade4", kTransitionIn, G::kNone},
    {38, "Trans_Blur1", kTransitionCross, G::kVideoMemoryOrTnL},
    {39, "Trans_Blur2", kTransitionCross, G::kVideoMemoryOrTnL},
    {40, "Trans_Blur3", kTransitionCross, G::kVideoMemoryOrTnL},
    {41, "Trans_Blind1", kTransitionIn, G::kNone},
    {42, "Trans_BlindFade1", kTransitionIn, G::kNone},
    {43, "Trans_Blind2", kTransitionIn, G::kNone},
    {44, "Trans_BlindFade2", kTransitionIn, G::kNone},
    {45, "Trans_Blind3", kTransitionIn, G::kNone},
    {46, "Trans_BlindFade3", kTransitionIn, G::kNone},
    {47, "Trans_Blind4", kTransitionIn, G::kNone},
    {48, "Trans_BlindFade4", kTransitionIn, G::kNone},
    {49, "Trans_Blind5", kTransitionIn, G::kNone},
    {50, "Trans_BlindFade5", kTransitionIn, G::kNone},
    {51, "Trans_Blind6", kTransitionIn, G::kNone},
    {52, "Trans_BlindFade6", kTransitionIn, G::kNone},
    {53, "Trans_Zoom3", kTransitionCross, G::kNone},
    {54, "Trans_Streak1", kTransitionCross, G::kVideoMemory},
    {55, "Trans_Streak2", kTransitionCross, G::kVideoMemory},
};

// Counts up from -1 beside the rows, so a gap, a duplicate or a swapped pair stops the build: were
// 7 listed before 6, the eighth row would be compared with 6 and fail.
constexpr bool RowsInIdOrder() {
  int32_t expected = kFirstTransitionId;
  for (const ScreenTransitionEntry& entry : kTable)
    if (entry.id != expected++) return false;
  // Catches a wrong row count: 57 good rows leave expected at 56, while a table ending at 54 would
  // leave 55 and fail although its rows are in order.
  return expected == kLastTransitionId + 1;
}
static_assert(RowsInIdOrder(), "the rows are looked up by id");

}  // namespace

const ScreenTransitionEntry* FindScreenTransition(int32_t id) {
  // This is the only guard on the index below, so both limits must move together with the table.
  if (id < kFirstTransitionId || id > kLastTransitionId) return nullptr;
  // Id -1 gives index 0 and id 55 gives index 56, the last row. The pointer aims into the constant
  // table, so it stays valid and must not be freed.
  return &kTable[id - kFirstTransitionId];
}

const char* GetScreenTransitionName(int32_t id) {
  const ScreenTransitionEntry* entry = FindScreenTransition(id);
  // Both answers are string literals, so the caller never gets null and may keep the pointer.
  return entry != nullptr ? entry->name : "";
}

// True although nothing is drawn: leaving the target as it is counts as success here, unlike the
// base's false.
bool Trans_None::DrawPlain(CD3DDevice*, int32_t) { return true; }

bool Trans_Fill::DrawPlain(CD3DDevice* device, int32_t) {
  if (device == nullptr) return false;
  // Progress plays no part, so the screen has the full colour from the first frame on; the result
  // is that of the clear.
  return device->ClearTarget(TransitionFillColor);
}
