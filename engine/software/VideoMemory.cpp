/*
 * Answers the video-memory query from a window's DirectDraw object and plugs that query and the
 * display-mode lookup into the engine's hooks.
 */
#include "engine/software/VideoMemory.h"

#include "engine/foundation/SystemUtil.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/software/DirectDraw.h"

bool GetDirectDrawVideoMemory(DWORD* total, DWORD* free) {
  const HWND window = CAppManager::GetHWnd();
  CDirectDraw* directDraw = CDirectDrawManager::Get(window);
  bool madeHere = false;
  if (directDraw == nullptr) {
    // Remembers whether this call made the object, so that Finalize below leaves one that already
    // existed alone.
    madeHere = CDirectDrawManager::Initialize(window);
    directDraw = CDirectDrawManager::Get(window);
    if (directDraw == nullptr) return false;
  }
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
  DWORD t = 0, f = 0;
  const bool answered = SUCCEEDED(directDraw->GetInterface()->GetAvailableVidMem(&caps, &t, &f));
  // A failed query may have left partial values, and callers are promised zeros.
  if (!answered) t = f = 0;
  if (total != nullptr) *total = t;
  if (free != nullptr) *free = f;
  if (madeHere) CDirectDrawManager::Finalize(window);
  return answered;
}

void InstallDirectDrawVideoMemory() { SetVideoMemoryProvider(GetDirectDrawVideoMemory); }

void InstallDirectDrawDisplayModes() {
  SetDisplayModeDeviceLookup([](HWND window) -> IDisplayModeDevice* { return CDirectDrawManager::Get(window); });
}
