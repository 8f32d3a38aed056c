// What both Direct3D quakes share: the running and stop flags, the mode, the offsets each step
// produces, and the bracket of Start and Stop around the capture picture. The two engines
// differ only in how they capture the node's drawing and draw it back.
#pragma once

#include "engine/effects/ScreenQuakeHolder.h"
#include "engine/foundation/RandomMT.h"
#include "engine/graphics/D3DResource.h"

class CScreenQuakeEngine : public IScreenQuake, public CD3DResource {
 public:
  CScreenQuakeEngine() = default;
  ~CScreenQuakeEngine() override = default;
  CScreenQuakeEngine(const CScreenQuakeEngine&) = delete;
  CScreenQuakeEngine& operator=(const CScreenQuakeEngine&) = delete;

  // False when the capture picture cannot be made for the current back buffer; the quake is
  // then not running.
  bool Start(int mode) override;
  void Stop(bool atCycleEnd) override;
  bool IsRunning() const override { return m_Running; }
  void SetDisabled(bool flag) override { m_Disabled = flag; }
  bool IsDisabled() const override { return m_Disabled; }
  void Step() override;

  int GetMode() const { return m_Mode; }
  int GetOffsetX() const { return m_OffsetX; }
  int GetOffsetY() const { return m_OffsetY; }
  int GetCounter() const { return m_Counter; }
  bool IsStoppingAtCycleEnd() const { return m_StopAtCycleEnd; }

 protected:
  // Running and not disabled: only then is the drawing captured and shifted.
  bool _IsShaking() const { return m_Running && !m_Disabled; }
  // The capture picture made anew for the current back buffer (any old one released first).
  virtual bool _CreateCapture() = 0;
  virtual void _ReleaseCapture() = 0;

 private:
  // One step of a mode; false when a decaying mode has run out.
  bool _StepMode();

  bool m_Running = false;
  bool m_StopAtCycleEnd = false;
  int m_Mode = 0;
  int m_OffsetX = 0;
  int m_OffsetY = 0;
  bool m_Disabled = false;
  CRandomMT m_Random;
  int m_Counter = 0;
};
