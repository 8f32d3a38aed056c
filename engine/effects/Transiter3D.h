// The Direct3D engine behind a transition player: it makes the transition of an id through a
// factory, captures the leaving and the entering screens of each frame, and draws the
// transition from them. The front picks one of two engines by the device's texture limit:
// render-target textures where 1024 x 1024 textures exist, back-buffer copies otherwise.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/D3DResource.h"
#include "platform/d3d8/d3d8.h"

class CScreenTransition;
class IScreenTransitionFactory;

class ITransiter3D {
 public:
  // Not owned; must outlive every transition made through it.
  virtual void SetFactory(IScreenTransitionFactory* factory) = 0;
  virtual bool Create(int32_t id) = 0;
  virtual void Release() = 0;
  virtual bool IsActive() = 0;
  virtual bool BeginCaptureOld() = 0;
  virtual bool EndCaptureOld() = 0;
  virtual bool BeginCaptureNew() = 0;
  virtual bool EndCaptureNew() = 0;
  virtual bool Draw(int32_t progress) = 0;
  virtual ~ITransiter3D() = default;
};

class CTransiter3D : public ITransiter3D, public CD3DResource {
 public:
  // Reads the texture limit of the calling thread's device; without a device the copying
  // engine is taken, which any device can serve.
  CTransiter3D();
  ~CTransiter3D() override;
  CTransiter3D(const CTransiter3D&) = delete;
  CTransiter3D& operator=(const CTransiter3D&) = delete;

  void SetFactory(IScreenTransitionFactory* factory) override;
  bool Create(int32_t id) override;
  void Release() override;
  bool IsActive() override;
  bool BeginCaptureOld() override;
  bool EndCaptureOld() override;
  bool BeginCaptureNew() override;
  bool EndCaptureNew() override;
  bool Draw(int32_t progress) override;

  // The engine in use (tests).
  ITransiter3D* GetEngine() const { return m_Engine.get(); }

 private:
  // Null only when it could not be allocated; every operation then answers false.
  std::unique_ptr<ITransiter3D> m_Engine;
};

// What both engines share: the factory, the held transition and its id, the capture bracket
// of the Create steps, and the remake of the transition after a device reset.
class CTransiter3DEngine : public ITransiter3D, public ID3DDeviceResource, public CD3DResource {
 public:
  CTransiter3DEngine();
  ~CTransiter3DEngine() override = default;
  CTransiter3DEngine(const CTransiter3DEngine&) = delete;
  CTransiter3DEngine& operator=(const CTransiter3DEngine&) = delete;

  void SetFactory(IScreenTransitionFactory* factory) override { m_Factory = factory; }
  bool Create(int32_t id) override;
  void Release() override;
  bool IsActive() override { return m_Transition != nullptr; }

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

  CScreenTransition* GetTransition() const { return m_Transition; }
  int32_t GetId() const { return m_Id; }

 protected:
  // The capture images of the held transition's kind, each width x height in format.
  virtual bool _CreateCaptures(int32_t kind, int width, int height, D3DFORMAT format) = 0;
  virtual void _ReleaseCaptures() = 0;
  // The engine's name in its log line.
  virtual const char* _CreateFailureMessage() const = 0;
  int32_t _Kind() const;
  // The derived destructor's part: out of the registry, then everything given back.
  void _Shutdown();

  IScreenTransitionFactory* m_Factory = nullptr;
  int32_t m_Id = 0;
  CScreenTransition* m_Transition = nullptr;
  IScreenTransitionFactory* m_Maker = nullptr;
  bool m_Recreate = false;
  int32_t m_SavedId = 0;
};
