// The one object through which a scene node runs its full-screen transitions. It hides whether
// Direct3D is in use: without it every transition is refused, so every scene change completes
// at once.
#pragma once

#include <memory>

class ITransitionPlayer {
 public:
  virtual bool Create(int id) = 0;
  virtual void Release() = 0;
  virtual bool IsActive() = 0;
  virtual bool BeginCaptureOld() = 0;
  virtual bool EndCaptureOld() = 0;
  virtual bool BeginCaptureNew() = 0;
  virtual bool EndCaptureNew() = 0;
  // progress runs 0 to 1024 over the transition.
  virtual bool Draw(int progress) = 0;
  virtual ~ITransitionPlayer() = default;
};

class CNullTransitionPlayer : public ITransitionPlayer {
 public:
  bool Create(int) override { return false; }
  void Release() override {}
  bool IsActive() override { return false; }
  bool BeginCaptureOld() override { return false; }
  bool EndCaptureOld() override { return false; }
  bool BeginCaptureNew() override { return false; }
  bool EndCaptureNew() override { return false; }
  bool Draw(int) override { return false; }
};

class CTransitionPlayer : public ITransitionPlayer {
 public:
  // Chooses by the calling thread's graphics handle: the Direct3D player when it asks for
  // Direct3D, else the null one.
  CTransitionPlayer();
  ~CTransitionPlayer() override;
  CTransitionPlayer(const CTransitionPlayer&) = delete;
  CTransitionPlayer& operator=(const CTransitionPlayer&) = delete;

  bool Create(int id) override { return m_Inner->Create(id); }
  void Release() override { m_Inner->Release(); }
  bool IsActive() override { return m_Inner->IsActive(); }
  bool BeginCaptureOld() override { return m_Inner->BeginCaptureOld(); }
  bool EndCaptureOld() override { return m_Inner->EndCaptureOld(); }
  bool BeginCaptureNew() override { return m_Inner->BeginCaptureNew(); }
  bool EndCaptureNew() override { return m_Inner->EndCaptureNew(); }
  bool Draw(int progress) override { return m_Inner->Draw(progress); }

 private:
  std::unique_ptr<ITransitionPlayer> m_Inner;
};
