#include "engine/effects/TransitionPlayer.h"

// The Direct3D player joins the choice when the transitions are built; until then every
// transition is refused and scene changes complete at once.
CTransitionPlayer::CTransitionPlayer() : m_Inner(std::make_unique<CNullTransitionPlayer>()) {}

CTransitionPlayer::~CTransitionPlayer() = default;
