#include "engine/effects/TransitionPlayer.h"

#include "engine/effects/TransitionPlayer3D.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"

// The renderer in use decides, so a thread never mixes the two.
CTransitionPlayer::CTransitionPlayer() {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  if (graphics != nullptr && graphics->UsesDirect3D())
    m_Inner = std::make_unique<CTransitionPlayer3D>();
  else
    m_Inner = std::make_unique<CNullTransitionPlayer>();
}

CTransitionPlayer::~CTransitionPlayer() = default;
