#include "engine/effects/TransitionPlayer.h"

#include "engine/effects/TransitionPlayer3D.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"

// The handle's request decides, not whether a device was made: a thread never mixes the two.
CTransitionPlayer::CTransitionPlayer() {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  if (graphics != nullptr && graphics->IsDirect3D())
    m_Inner = std::make_unique<CTransitionPlayer3D>();
  else
    m_Inner = std::make_unique<CNullTransitionPlayer>();
}

CTransitionPlayer::~CTransitionPlayer() = default;
