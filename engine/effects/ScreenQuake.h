// The Direct3D screen quake. CScreenQuake picks its engine once, by the device's texture limit:
// a render-target texture where 1024 x 1024 textures exist, back-buffer copies otherwise.
// CD3DScreenQuake, the one a scene node holds, refuses to start on cards too weak to afford the
// extra full-screen draw every frame.
#pragma once

#include <memory>

#include "engine/effects/ScreenQuakeEngine.h"

class CScreenQuake : public IScreenQuake, public CD3DResource {
 public:
  // Reads the texture limit of the calling thread's device; without a device the copying
  // engine is taken, which any device can serve.
  CScreenQuake();
  ~CScreenQuake() override;
  CScreenQuake(const CScreenQuake&) = delete;
  CScreenQuake& operator=(const CScreenQuake&) = delete;

  bool Start(int mode) override { return m_Engine->Start(mode); }
  void Stop(bool atCycleEnd) override { m_Engine->Stop(atCycleEnd); }
  bool IsRunning() const override { return m_Engine->IsRunning(); }
  void SetDisabled(bool flag) override { m_Engine->SetDisabled(flag); }
  bool IsDisabled() const override { return m_Engine->IsDisabled(); }
  void Step() override { m_Engine->Step(); }
  bool BeginCapture() override { return m_Engine->BeginCapture(); }
  bool EndCapture() override { return m_Engine->EndCapture(); }
  bool Draw() override { return m_Engine->Draw(); }

  CScreenQuakeEngine* GetEngine() const { return m_Engine.get(); }

 private:
  std::unique_ptr<CScreenQuakeEngine> m_Engine;
};

class CD3DScreenQuake : public IScreenQuake {
 public:
  CD3DScreenQuake() = default;

  // False, with nothing started, unless the card has more than 40 MiB of video memory or
  // transforms and lights in hardware.
  bool Start(int mode) override;
  void Stop(bool atCycleEnd) override { m_Quake.Stop(atCycleEnd); }
  bool IsRunning() const override { return m_Quake.IsRunning(); }
  void SetDisabled(bool flag) override { m_Quake.SetDisabled(flag); }
  bool IsDisabled() const override { return m_Quake.IsDisabled(); }
  void Step() override { m_Quake.Step(); }
  bool BeginCapture() override { return m_Quake.BeginCapture(); }
  bool EndCapture() override { return m_Quake.EndCapture(); }
  bool Draw() override { return m_Quake.Draw(); }

  CScreenQuake& GetQuake() { return m_Quake; }

 private:
  CScreenQuake m_Quake;
};
