/*
 * Forwards the front's calls to the one engine picked at construction, and implements the life
 * cycle both engines share. Create gets a transition from the factory, reads the back buffer's
 * size and format, and has the derived class make matching capture images through _CreateCaptures.
 * Release gives back both. When the device is lost, the held transition shrinks to a saved id,
 * from which the reset makes it again.
 */
#include "engine/effects/Transiter3D.h"

#include <new>

#include "engine/effects/ScreenTransitionFactory.h"
#include "engine/effects/Transiter3DInner1.h"
#include "engine/effects/Transiter3DInner2.h"
#include "engine/foundation/DebugLog.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/D3DSurface.h"

// ---------------------------------------------------------------------------------------------
// The front.

CTransiter3D::CTransiter3D() {
  CD3DDevice* device = GetDevice();
  CD3DDeviceCaps* caps = device != nullptr ? device->GetCaps() : nullptr;
  if (CanTextureTheScreen(caps))
    m_Engine.reset(new (std::nothrow) CTransiter3DInner2());
  else
    m_Engine.reset(new (std::nothrow) CTransiter3DInner1());
}

CTransiter3D::~CTransiter3D() = default;

void CTransiter3D::SetFactory(IScreenTransitionFactory* factory) {
  if (m_Engine) m_Engine->SetFactory(factory);
}
bool CTransiter3D::Create(int32_t id) { return m_Engine && m_Engine->Create(id); }
void CTransiter3D::Release() {
  if (m_Engine) m_Engine->Release();
}
bool CTransiter3D::IsActive() { return m_Engine && m_Engine->IsActive(); }
bool CTransiter3D::BeginCaptureOld() { return m_Engine && m_Engine->BeginCaptureOld(); }
bool CTransiter3D::EndCaptureOld() { return m_Engine && m_Engine->EndCaptureOld(); }
bool CTransiter3D::BeginCaptureNew() { return m_Engine && m_Engine->BeginCaptureNew(); }
bool CTransiter3D::EndCaptureNew() { return m_Engine && m_Engine->EndCaptureNew(); }
bool CTransiter3D::Draw(int32_t progress) { return m_Engine && m_Engine->Draw(progress); }

// ---------------------------------------------------------------------------------------------
// What both engines share.

CTransiter3DEngine::CTransiter3DEngine() { RegisterD3DResource(this); }

// Derived destructors call this themselves because Release reaches the pure virtual
// _ReleaseCaptures, which has no override left by the time the base destructor runs.
void CTransiter3DEngine::_Shutdown() {
  UnregisterD3DResource(this);
  Release();
}

int32_t CTransiter3DEngine::_Kind() const { return m_Transition != nullptr ? m_Transition->GetKind() : -1; }

bool CTransiter3DEngine::Create(int32_t id) {
  // Also clears m_Recreate, so a Create between a device loss and its reset cancels the remake of
  // the older id.
  Release();
  if (m_Factory == nullptr) return false;
  m_Transition = m_Factory->Create(id);
  m_Maker = m_Factory;
  m_Id = id;
  if (m_Transition == nullptr) return false;
  // Without the back buffer the transition stays held, without captures.
  CD3DDevice* device = GetDevice();
  CD3DSurface back;
  if (device == nullptr || !back.Attach(device->GetBackBuffer())) return false;
  auto [width, height] = back.GetSize();
  D3DFORMAT format = back.GetFormat();
  back.Release();
  if (!_CreateCaptures(m_Transition->GetKind(), width, height, format)) {
    DebugPrintf("%s", _CreateFailureMessage());
    Release();
    return false;
  }
  return true;
}

void CTransiter3DEngine::Release() {
  _ReleaseCaptures();
  // Back to the factory that made it, also when another has been set since.
  if (m_Transition != nullptr) m_Maker->Destroy(m_Transition);
  m_Transition = nullptr;
  m_Maker = nullptr;
  m_Id = 0;
  m_Recreate = false;
}

void CTransiter3DEngine::OnLostDevice() {
  if (!IsActive()) return;
  // Copied first, since Release zeroes m_Id; the record is written after it because Release also
  // clears m_Recreate. A second loss notice finds nothing active and keeps the record.
  int32_t id = m_Id;
  Release();
  m_SavedId = id;
  m_Recreate = true;
}

void CTransiter3DEngine::OnResetDevice() {
  // The Release inside Create clears the flag, so one loss leads to one attempt, even a failed
  // one.
  if (m_Recreate) Create(m_SavedId);
}
