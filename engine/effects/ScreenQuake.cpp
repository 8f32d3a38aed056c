/*
 * Chooses the capture engine once, at construction, and turns away weak cards before a quake
 * starts.
 */
#include "engine/effects/ScreenQuake.h"

#include "engine/effects/ScreenQuakeCopy.h"
#include "engine/effects/ScreenQuakeTexture.h"
#include "engine/graphics/D3DDeviceCaps.h"

namespace {
constexpr DWORD kQuakeVideoMemory = 0x2800000;  // 40 MiB
}  // namespace

CScreenQuake::CScreenQuake() {
  CD3DDeviceCaps* caps = GetCaps();
  if (CanTextureTheScreen(caps))
    m_Engine = std::make_unique<CScreenQuakeTexture>();
  else
    m_Engine = std::make_unique<CScreenQuakeCopy>();
}

CScreenQuake::~CScreenQuake() = default;

bool CD3DScreenQuake::Start(int mode) {
  CD3DDeviceCaps* caps = CD3DResource::GetCaps();
  if (caps == nullptr) return false;
  // Either strength is enough: 32 MiB with hardware transform and lighting passes, while exactly
  // 40 MiB without it is refused.
  if (caps->GetTotalVideoMemory() <= kQuakeVideoMemory && !caps->HasHardwareTnL()) return false;
  return m_Quake.Start(mode);
}
