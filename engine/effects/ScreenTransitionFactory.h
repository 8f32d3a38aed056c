// The factory that makes the transition object of an id, applying the table's capability gates
// through the capability record of the calling thread's window.
#pragma once

#include "engine/effects/ScreenTransition.h"

class IScreenTransitionFactory {
 public:
  virtual CScreenTransition* Create(int32_t id) = 0;
  virtual void Destroy(CScreenTransition* transition) = 0;
  virtual ~IScreenTransitionFactory() = default;
};

class CScreenTransitionFactory : public IScreenTransitionFactory {
 public:
  // Ids outside the table make Trans_None; a gated id the device cannot carry makes Trans_Fade.
  CScreenTransition* Create(int32_t id) override;
  void Destroy(CScreenTransition* transition) override;
};
