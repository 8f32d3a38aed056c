// The transition player of a thread that draws with Direct3D: the transition factory and the
// 3-D transiter that makes its transitions through it.
#pragma once

#include "engine/effects/ScreenTransitionFactory.h"
#include "engine/effects/Transiter3D.h"
#include "engine/effects/TransitionPlayer.h"

class CTransitionPlayer3D : public ITransitionPlayer {
 public:
  CTransitionPlayer3D();
  ~CTransitionPlayer3D() override;
  CTransitionPlayer3D(const CTransitionPlayer3D&) = delete;
  CTransitionPlayer3D& operator=(const CTransitionPlayer3D&) = delete;

  bool Create(int id) override { return m_Transiter.Create(id); }
  void Release() override { m_Transiter.Release(); }
  bool IsActive() override { return m_Transiter.IsActive(); }
  bool BeginCaptureOld() override { return m_Transiter.BeginCaptureOld(); }
  bool EndCaptureOld() override { return m_Transiter.EndCaptureOld(); }
  bool BeginCaptureNew() override { return m_Transiter.BeginCaptureNew(); }
  bool EndCaptureNew() override { return m_Transiter.EndCaptureNew(); }
  bool Draw(int progress) override { return m_Transiter.Draw(progress); }

  CTransiter3D& GetTransiter() { return m_Transiter; }

 private:
  // Declared first: the transiter gives its transition back to it while being destroyed.
  CScreenTransitionFactory m_Factory;
  CTransiter3D m_Transiter;
};
