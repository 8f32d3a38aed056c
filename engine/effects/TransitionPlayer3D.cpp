/*
 * Connects the transiter to its factory and releases it on destruction.
 */
#include "engine/effects/TransitionPlayer3D.h"

CTransitionPlayer3D::CTransitionPlayer3D() { m_Transiter.SetFactory(&m_Factory); }

CTransitionPlayer3D::~CTransitionPlayer3D() { m_Transiter.Release(); }
